# cmake -DOUTPUT=<file> -P WriteBuildStamp.cmake: writes the source that records the time of this
# build (seconds since 1970, UTC) in a program's or library's ".kelvara.buildtime" section.
string(TIMESTAMP seconds "%s" UTC)
file(WRITE ${OUTPUT} "// Written at every build by cmake/WriteBuildStamp.cmake.
extern \"C\" {
extern const char kelvara_build_time[];
[[gnu::used, gnu::section(\".kelvara.buildtime\")]] const char kelvara_build_time[] = \"${seconds}\";
}
")
