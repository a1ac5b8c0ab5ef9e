#pragma once
// Turning an execution's two target lists into server ids.

#include <cstdint>
#include <string_view>
#include <vector>

namespace batch::api {

// The ids of `sshIdList` ("3,5") in order, then the servers of each group of
// `groupIdList` in the order the host database returns them. Pieces that are
// not decimal integers above 0 are skipped; duplicates stay (a server named
// directly and through its group is run twice); a group that cannot be read adds
// nothing.
std::vector<int64_t> GetIdArr(std::string_view sshIdList, std::string_view groupIdList);

}  // namespace batch::api
