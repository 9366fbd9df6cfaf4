// Fuzz targets write trace and log files like the programs do: into a throw-away TEMP folder.
#pragma once

#include <cstdlib>
#include <filesystem>

namespace kelvara::fuzz {

inline void UseThrowAwayTemp()
{
    const auto temp = std::filesystem::temp_directory_path() / "kelvara-fuzz";
    std::filesystem::create_directories(temp);
    setenv("TEMP", temp.c_str(), 1);
}

}  // namespace kelvara::fuzz
