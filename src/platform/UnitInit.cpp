/*
 * Runs the units' initialisations in order and their finalisations in reverse, both steered by
 * initialized_. The units below that count are those still to be finalised: initialize raises it,
 * finalize lowers it, and a failed start uses the same finalize as an ordinary end.
 */
#include "platform/UnitInit.h"

#include <exception>

#include "platform/Exception.h"

namespace kelvara::platform {

UnitInitList& UnitInitList::add(std::string name, Step init, Step finit)
{
    if (initialized_ > 0) {
        RaiseProgrammingError("unit " + name + " added after initialisation");
    }
    units_.push_back({std::move(name), std::move(init), std::move(finit)});
    return *this;
}

void UnitInitList::initialize(const FailureReport& reportFailure)
{
    if (initialized_ > 0) {
        RaiseProgrammingError("units initialised twice");
    }
    try {
        for (const Unit& unit : units_) {
            if (unit.init) {
                unit.init();
            }
            // Counted only once init has returned, or when there is none: if the second of three
            // units raises, the count is 1 and only the first is finalised.
            ++initialized_;
        }
    } catch (...) {
        const std::exception_ptr failure = std::current_exception();
        if (reportFailure) {
            reportFailure(failure);
        }
        try {
            finalize();
        } catch (...) {
            // The initialisation's failure is the one to report.
        }
        std::rethrow_exception(failure);
    }
}

void UnitInitList::finalize()
{
    std::exception_ptr first;
    while (initialized_ > 0) {
        // Lowered before finit runs, so a unit whose finit raises is not finalised again.
        const Unit& unit = units_[--initialized_];
        if (!unit.finit) {
            continue;
        }
        try {
            unit.finit();
        } catch (...) {
            if (!first) {
                first = std::current_exception();
            }
        }
    }
    if (first) {
        std::rethrow_exception(first);
    }
}

std::vector<std::string> UnitInitList::names() const
{
    std::vector<std::string> result;
    for (const Unit& unit : units_) {
        result.push_back(unit.name);
    }
    return result;
}

}  // namespace kelvara::platform
