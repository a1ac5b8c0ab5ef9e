/*
 * Parses comma-separated id lists and expands group ids into server ids through the host
 * database's ssh_info table. eachPiece yields every piece, including the empty ones between
 * adjacent commas. positiveId then drops empty pieces, signs, trailing text, zero and overflow,
 * using std::from_chars.
 */
#include "batch/api/targets.h"

#include <charconv>
#include <memory>
#include <optional>

#include "batch/api/row_fields.h"
#include "store/database.h"

namespace batch::api {
namespace {

// A decimal integer above 0, with an optional leading plus sign; a number beyond
// 64 bits is not one.
std::optional<int64_t> positiveId(std::string_view piece) {
  if (piece.starts_with('+')) piece.remove_prefix(1);
  // After one "+" is stripped, a second sign is refused, so "++3" and "+-3" fail; from_chars alone
  // would accept a leading "-".
  if (piece.empty() || piece.front() == '-' || piece.front() == '+') return std::nullopt;
  int64_t value = 0;
  auto [end, ec] = std::from_chars(piece.data(), piece.data() + piece.size(), value);
  if (ec != std::errc() || end != piece.data() + piece.size() || value < 1) return std::nullopt;
  return value;
}

template <class F>
void eachPiece(std::string_view list, F&& use) {
  for (size_t start = 0;;) {
    size_t comma = list.find(',', start);
    // With no comma left the length passed is npos, so substr takes the rest. For "3,,5" the
    // pieces are "3", "" and "5".
    use(list.substr(start, comma == std::string_view::npos ? comma : comma - start));
    if (comma == std::string_view::npos) return;
    start = comma + 1;
  }
}

}  // namespace

std::vector<int64_t> GetIdArr(std::string_view sshIdList, std::string_view groupIdList) {
  std::vector<int64_t> ids;
  if (!sshIdList.empty()) {
    eachPiece(sshIdList, [&](std::string_view piece) {
      if (auto id = positiveId(piece)) ids.push_back(*id);
    });
  }
  // The host database is opened only when a group is named.
  std::unique_ptr<store::Sqlite> host;
  bool opened = false;
  eachPiece(groupIdList, [&](std::string_view piece) {
    auto group = positiveId(piece);
    if (!group) return;
    if (!opened) {
      // The handle is opened at most once per call, however many groups are listed. If it comes
      // back null, every group adds nothing.
      host = store::M("ssh_info");
      opened = true;
    }
    if (host == nullptr) return;
    auto rows = host->Field("ssh_id").Where("group_id = ?", *group).Select();
    if (!rows) return;
    for (const core::Row& row : *rows) ids.push_back(IntOf(row, "ssh_id"));
  });
  return ids;
}

}  // namespace batch::api
