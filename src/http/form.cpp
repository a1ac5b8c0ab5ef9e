#include "http/form.h"

#include "core/ascii.h"

namespace http {
namespace {

int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

std::string_view trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
  return s;
}

// One part of a multipart body: its headers, then an empty line, then the content.
bool parsePart(std::string_view part, Fields& out) {
  size_t headerEnd = part.find("\r\n\r\n");
  if (headerEnd == std::string_view::npos) return false;
  std::string_view headers = part.substr(0, headerEnd);
  std::string_view content = part.substr(headerEnd + 4);
  std::string name;
  bool isFile = false;
  while (!headers.empty()) {
    size_t eol = headers.find("\r\n");
    std::string_view line = headers.substr(0, eol);
    headers = eol == std::string_view::npos ? std::string_view() : headers.substr(eol + 2);
    size_t colon = line.find(':');
    if (colon == std::string_view::npos) return false;
    if (!core::EqualsIgnoreCase(trim(line.substr(0, colon)), "content-disposition")) continue;
    std::string_view value = line.substr(colon + 1);
    name = HeaderParam(value, "name");
    isFile = value.find("filename") != std::string_view::npos;
  }
  // File uploads are not form values.
  if (!name.empty() && !isFile) out.emplace_back(name, std::string(content));
  return true;
}

}  // namespace

std::optional<std::string> PercentDecode(std::string_view text, bool plusIsSpace) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (c == '%') {
      if (i + 2 >= text.size()) return std::nullopt;
      int hi = hexValue(text[i + 1]);
      int lo = hexValue(text[i + 2]);
      if (hi < 0 || lo < 0) return std::nullopt;
      out += static_cast<char>(hi * 16 + lo);
      i += 2;
    } else if (c == '+' && plusIsSpace) {
      out += ' ';
    } else {
      out += c;
    }
  }
  return out;
}

Fields ParseQuery(std::string_view query) {
  Fields out;
  while (!query.empty()) {
    size_t amp = query.find('&');
    std::string_view pair = query.substr(0, amp);
    query = amp == std::string_view::npos ? std::string_view() : query.substr(amp + 1);
    if (pair.empty() || pair.find(';') != std::string_view::npos) continue;
    size_t eq = pair.find('=');
    auto key = PercentDecode(pair.substr(0, eq), true);
    auto value = PercentDecode(eq == std::string_view::npos ? std::string_view() : pair.substr(eq + 1), true);
    if (!key || !value) continue;
    out.emplace_back(std::move(*key), std::move(*value));
  }
  return out;
}

std::optional<Fields> ParseMultipart(std::string_view body, std::string_view boundary) {
  if (boundary.empty()) return std::nullopt;
  const std::string delimiter = "--" + std::string(boundary);
  size_t pos = body.find(delimiter);
  if (pos == std::string_view::npos) return std::nullopt;
  Fields out;
  for (;;) {
    pos += delimiter.size();
    if (body.substr(pos, 2) == "--") return out;  // closing delimiter
    if (body.substr(pos, 2) != "\r\n") return std::nullopt;
    pos += 2;
    size_t next = body.find("\r\n" + delimiter, pos);
    if (next == std::string_view::npos) return std::nullopt;
    if (!parsePart(body.substr(pos, next - pos), out)) return std::nullopt;
    pos = next + 2;
  }
}

std::string HeaderParam(std::string_view headerValue, std::string_view param) {
  size_t semi = headerValue.find(';');
  while (semi != std::string_view::npos) {
    std::string_view rest = headerValue.substr(semi + 1);
    size_t nextSemi = rest.find(';');
    std::string_view item = trim(rest.substr(0, nextSemi));
    size_t eq = item.find('=');
    if (eq != std::string_view::npos && core::EqualsIgnoreCase(trim(item.substr(0, eq)), param)) {
      std::string_view value = trim(item.substr(eq + 1));
      if (value.size() >= 2 && value.front() == '"' && value.back() == '"') value = value.substr(1, value.size() - 2);
      return std::string(value);
    }
    semi = nextSemi == std::string_view::npos ? std::string_view::npos : semi + 1 + nextSemi;
  }
  return "";
}

std::string MediaType(std::string_view headerValue) {
  return core::ToLower(trim(headerValue.substr(0, headerValue.find(';'))));
}

}  // namespace http
