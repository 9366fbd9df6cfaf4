// Unit initialisation and finalisation in an explicit order, in place of static constructors: each
// program's main (and the add-in library's load and unload) builds its list, runs the
// initialisations in the order added and the finalisations in reverse.
#pragma once

#include <exception>
#include <functional>
#include <string>
#include <vector>

namespace kelvara::platform {

class UnitInitList {
public:
    using Step = std::function<void()>;

    UnitInitList() = default;
    UnitInitList(const UnitInitList&) = delete;
    UnitInitList& operator=(const UnitInitList&) = delete;

    // Appends a unit; either step may be empty.
    UnitInitList& add(std::string name, Step init, Step finit = {});

    // Runs every initialisation in order. When one raises, reportFailure (if given) hears of it
    // while the units already initialised still run (the log among them); then those are finalised
    // (in reverse) and the exception propagates.
    using FailureReport = std::function<void(std::exception_ptr)>;
    void initialize(const FailureReport& reportFailure = {});
    // Finalises the initialised units in reverse order, each even if a later one raised; then
    // raises the first exception. Running it again does nothing.
    void finalize();

    std::vector<std::string> names() const;
    bool initialized() const { return initialized_ > 0; }

private:
    struct Unit {
        std::string name;
        Step init, finit;
    };
    std::vector<Unit> units_;
    std::size_t initialized_ = 0;  // units whose initialisation has run
};

}  // namespace kelvara::platform
