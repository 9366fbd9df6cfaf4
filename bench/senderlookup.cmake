# The sender lookup from the click to the time form's model filled, first and cached.
kelvara_add_bench(senderlookup_bench SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/SenderLookupBench.cpp LIBS kelvapp-addin mailhost)
add_dependencies(senderlookup_bench Redemption64)
target_compile_definitions(senderlookup_bench PRIVATE KELVARA_REDEMPTION_LIBRARY="$<TARGET_FILE:Redemption64>")
