#pragma once
// The program keeps its paths in DOS form ("CTL\_MDC.DBF",
// "DISKINFO\CD000041.DBF", "E:\DOCS\"). hostPath maps such a path to a path of
// this machine: each backslash becomes "/", and a leading drive "X:" (A to Z,
// either case) becomes the directory named by the environment variable
// QUENNET_DRIVE_X. Nothing else changes (no case folding).
//
// Only the variable maps a drive here: the program's own files (tables, the
// library, the lock) are named without one. A drive's disc is searched
// through openDrive (DriveSource.h), which also takes the drive's source from
// CTL/DRIVES and reads images and devices without mounting them.
//
// The mapping itself is pure: it reads the environment through the lookup it
// is given. The form without a lookup reads this process's environment
// (implemented under platform/posix).

#include <functional>
#include <optional>
#include <string>
#include <string_view>

// The value of the environment variable `name`; none when it is unset.
using EnvironmentLookup = std::function<std::optional<std::string>(const std::string& name)>;

// The mapped path; none when the path starts with a drive that has no
// directory (variable unset or empty) or with a "drive letter" outside A to Z.
std::optional<std::string> hostPath(std::string_view path, const EnvironmentLookup& environment);
std::optional<std::string> hostPath(std::string_view path);
