#pragma once
// The user data folder: how the start sequence settles it, and the run files
// that publish the process id and port in it.

#include <cstdint>
#include <string>
#include <vector>

namespace config {

// The value of the last "--user_path=" argument (program name included), or `initial`.
std::string ScanUserPath(const std::vector<std::string>& args, std::string initial);
// The fallback for systems without HOME: the first environment entry naming
// APPDATA, its value followed by "\zq-client"; empty when there is none.
std::string AppDataUserPath(const std::vector<std::string>& environment);
// Points the process logger at <user>/logs/golog.txt; prints the error line when
// the file cannot be opened (the logger then keeps writing to standard error).
void OpenLogFile(const std::string& userPath);
// Creates <user>/run (mode 0700) when missing and writes pid.pl; failures are ignored.
void WritePidFile(const std::string& userPath);
// Writes the port to <user>/run/port.pl; failures are ignored.
void WritePortFile(const std::string& userPath, int64_t port);

}  // namespace config
