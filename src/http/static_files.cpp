#include "http/static_files.h"

#include <map>

#include "core/ascii.h"
#include "http/embedded_files.h"
#include "http/respond.h"

namespace http {
namespace {

const std::map<std::string_view, std::string_view>& contentTypes() {
  static const std::map<std::string_view, std::string_view> types = {
      {".html", "text/html"}, {".js", "application/javascript"}, {".css", "text/css"},
      {".png", "image/png"},  {".jpg", "image/jpeg"},            {".gif", "image/gif"},
      {".ico", "image/x-icon"}, {".wasm", "application/wasm"},
  };
  return types;
}

std::string_view extension(std::string_view name) {
  size_t slash = name.rfind('/');
  size_t dot = name.rfind('.');
  if (dot == std::string_view::npos || (slash != std::string_view::npos && dot < slash)) return {};
  return name.substr(dot);
}

// A small content sniffer for files whose extension names no type.
std::string_view sniff(std::string_view data) {
  std::string_view head = data.substr(0, 512);
  while (!head.empty() && (head.front() == ' ' || head.front() == '\t' || head.front() == '\n' || head.front() == '\r'))
    head.remove_prefix(1);
  auto startsWithI = [&](std::string_view p) { return core::EqualsIgnoreCase(head.substr(0, p.size()), p); };
  if (startsWithI("<!doctype html") || startsWithI("<html")) return "text/html; charset=utf-8";
  if (data.starts_with("\x89PNG\r\n\x1a\n")) return "image/png";
  if (data.starts_with("\0asm")) return "application/wasm";
  for (unsigned char c : data.substr(0, 512)) {
    if (c < 0x20 && c != '\n' && c != '\r' && c != '\t' && c != '\f' && c != 0x1b) return "application/octet-stream";
  }
  return "text/plain; charset=utf-8";
}

enum class Kind { Missing, File, Folder };

Kind lookup(std::string_view name, std::string_view& data) {
  for (const auto& f : EmbeddedFiles()) {
    if (f.path == name) {
      data = f.data;
      return Kind::File;
    }
  }
  for (const auto& f : EmbeddedFiles()) {
    if (f.path.size() > name.size() && f.path.starts_with(name) && f.path[name.size()] == '/') return Kind::Folder;
  }
  return name == "web" ? Kind::Folder : Kind::Missing;
}

}  // namespace

void staticRequest(Exchange& ex) {
  std::string path = ex.request().path;
  if (path == "/") {
    path = "/index.html";
  } else if (path.size() >= 16 && path.ends_with("ms-rle-wasm.wasm")) {
    path = "/js/rle/ms-rle-wasm.wasm";
  }
  std::string name = "web" + path;
  // A trailing slash names a folder; "web/js/" and "web/js" are the same folder.
  std::string_view lookupName = name;
  if (lookupName.size() > 3 && lookupName.back() == '/') lookupName.remove_suffix(1);
  std::string_view data;
  Kind kind = lookup(lookupName, data);
  Response& res = ex.response();
  if (kind == Kind::Missing || (kind == Kind::File && name.back() == '/')) {
    NotFound(res);
    return;
  }
  res.status = 200;
  res.body.assign(data.data(), data.size());
  auto type = contentTypes().find(extension(name));
  res.SetHeader("Content-Type", std::string(type != contentTypes().end() ? type->second : sniff(res.body)));
}

}  // namespace http
