#include "platform/xml/xml_loader.h"

#include <pugixml.hpp>

#include <algorithm>
#include <fstream>

#include "platform/runtime/codepage.h"

namespace xml {

struct XmlLoader::Document {
  pugi::xml_document doc;
  pugi::xml_node current;  // null: at the top
};

namespace {

constexpr size_t kReadChunk = 1 << 20;

enum class Encoding { Utf8, Cp1251, Cp866, Koi8r, Latin1, ByBom, Unknown };

bool startsWith(std::string_view s, std::string_view prefix) { return s.substr(0, prefix.size()) == prefix; }

bool validUtf8(std::string_view s) {
  for (size_t i = 0; i < s.size();) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    size_t n = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 0;
    if (n == 0 || i + n > s.size()) return false;
    for (size_t k = 1; k < n; ++k)
      if ((static_cast<unsigned char>(s[i + k]) >> 6) != 0x2) return false;
    i += n;
  }
  return true;
}

// The encoding the XML declaration names, lower case; empty when none.
std::string declaredEncoding(std::string_view text) {
  if (!startsWith(text, "<?xml")) return {};
  std::string_view decl = text.substr(0, std::min(text.find("?>"), size_t(512)));
  size_t at = decl.find("encoding");
  if (at == std::string_view::npos) return {};
  size_t quote = decl.find_first_of("\"'", at);
  if (quote == std::string_view::npos) return {};
  size_t end = decl.find(decl[quote], quote + 1);
  if (end == std::string_view::npos) return {};
  std::string name(decl.substr(quote + 1, end - quote - 1));
  for (char& c : name) c = char(std::tolower(static_cast<unsigned char>(c)));
  return name;
}

Encoding encodingOf(std::string_view text) {
  if (startsWith(text, "\xFE\xFF") || startsWith(text, "\xFF\xFE") ||
      startsWith(text, std::string_view("\0\0\xFE\xFF", 4)))
    return Encoding::ByBom;
  std::string name = declaredEncoding(text);
  if (name.empty()) return validUtf8(text) ? Encoding::Utf8 : Encoding::Cp1251;
  static const std::pair<const char*, Encoding> known[] = {
      {"utf-8", Encoding::Utf8},      {"utf8", Encoding::Utf8},      {"windows-1251", Encoding::Cp1251},
      {"cp1251", Encoding::Cp1251},   {"cp-1251", Encoding::Cp1251}, {"x-cp1251", Encoding::Cp1251},
      {"win-1251", Encoding::Cp1251}, {"ibm866", Encoding::Cp866},   {"cp866", Encoding::Cp866},
      {"866", Encoding::Cp866},       {"csibm866", Encoding::Cp866}, {"koi8-r", Encoding::Koi8r},
      {"koi8r", Encoding::Koi8r},     {"cskoi8r", Encoding::Koi8r},  {"iso-8859-1", Encoding::Latin1},
      {"latin1", Encoding::Latin1},   {"utf-16", Encoding::ByBom},
  };
  for (const auto& [n, e] : known)
    if (name == n) return e;
  return Encoding::Unknown;
}

}  // namespace

XmlLoader::XmlLoader() = default;
XmlLoader::~XmlLoader() = default;

bool XmlLoader::loadFromFile(const std::filesystem::path& file) {
  free();
  error_.clear();
  std::ifstream in(file, std::ios::binary);
  std::error_code ec;
  uint64_t total = std::filesystem::file_size(file, ec);
  if (!in || ec) {
    error_ = "cannot read " + file.string();
    return false;
  }
  std::string bytes;
  bytes.reserve(size_t(total));
  std::vector<char> chunk(kReadChunk);
  while (in) {
    in.read(chunk.data(), std::streamsize(chunk.size()));
    bytes.append(chunk.data(), size_t(in.gcount()));
    if (progress_) progress_(bytes.size(), std::max<uint64_t>(total, bytes.size()));
  }
  if (in.bad()) {
    error_ = "cannot read " + file.string();
    return false;
  }

  if (startsWith(bytes, "\xEF\xBB\xBF")) bytes.erase(0, 3);
  pugi::xml_encoding encoding = pugi::encoding_utf8;
  switch (encodingOf(bytes)) {
    case Encoding::Utf8: break;
    case Encoding::Cp1251: bytes = fromCodePage(bytes, CodePage::Cp1251); break;
    case Encoding::Cp866: bytes = fromCodePage(bytes, CodePage::Cp866); break;
    case Encoding::Koi8r: bytes = fromCodePage(bytes, CodePage::Koi8r); break;
    case Encoding::Latin1: encoding = pugi::encoding_latin1; break;
    case Encoding::ByBom: encoding = pugi::encoding_auto; break;
    case Encoding::Unknown: error_ = "unknown encoding \"" + declaredEncoding(bytes) + "\""; return false;
  }

  auto doc = std::make_unique<Document>();
  // No DOCTYPE node is built and no entity but the five predefined ones is
  // ever expanded.
  pugi::xml_parse_result result =
      doc->doc.load_buffer(bytes.data(), bytes.size(), pugi::parse_default, encoding);
  if (!result) {
    error_ = std::string(result.description()) + " at offset " + std::to_string(result.offset);
    return false;
  }
  // pugixml takes several elements at the top; a document has one.
  int roots = 0;
  for (pugi::xml_node n : doc->doc.children())
    if (n.type() == pugi::node_element) ++roots;
  if (roots != 1) {
    error_ = roots ? "more than one root element" : "no root element";
    return false;
  }
  doc_ = std::move(doc);
  if (progress_) progress_(total, total);
  return true;
}

bool XmlLoader::loaded() const { return doc_ != nullptr; }

void XmlLoader::goToTop() {
  if (doc_) doc_->current = pugi::xml_node();
}

bool XmlLoader::findNextNode(std::initializer_list<std::string_view> names) {
  return findNextNode(std::vector<std::string_view>(names));
}

bool XmlLoader::findNextNode(const std::vector<std::string_view>& names) {
  if (!doc_ || names.empty() || names.size() > 5) return false;
  const size_t want = names.size();
  // How far an element's path from the root agrees with `names`: its depth
  // when the whole path agrees, else 0.
  auto agreement = [&](pugi::xml_node n) -> size_t {
    size_t depth = 0;
    for (pugi::xml_node p = n; p && p.type() != pugi::node_document; p = p.parent()) ++depth;
    if (depth > want) return 0;
    size_t level = depth;
    for (pugi::xml_node p = n; level > 0; p = p.parent(), --level)
      if (p.type() != pugi::node_element || names[level - 1] != p.name()) return 0;
    return depth;
  };
  // The next node in document order, entering a node's children only when
  // they can lead to the path.
  auto next = [&](pugi::xml_node n) -> pugi::xml_node {
    size_t a = n.type() == pugi::node_element ? agreement(n) : 0;
    if (a > 0 && a < want && n.first_child()) return n.first_child();
    for (; n && n.type() != pugi::node_document; n = n.parent())
      if (n.next_sibling()) return n.next_sibling();
    return pugi::xml_node();
  };
  pugi::xml_node n = doc_->current ? next(doc_->current) : doc_->doc.first_child();
  for (; n; n = next(n)) {
    if (n.type() == pugi::node_element && agreement(n) == want) {
      doc_->current = n;
      return true;
    }
  }
  return false;
}

size_t XmlLoader::loadQueue(const std::vector<std::string_view>& fields, std::vector<Row>& rows) {
  if (!doc_ || !doc_->current) return 0;
  std::vector<std::string> names(fields.begin(), fields.end());
  const pugi::xml_node first = doc_->current;
  size_t added = 0;
  for (pugi::xml_node n = first; n; n = n.next_sibling(first.name())) {
    Row row;
    row.reserve(names.size());
    for (const std::string& f : names) {
      if (pugi::xml_attribute a = n.attribute(f.c_str())) row.emplace_back(a.value());
      else row.emplace_back(n.child(f.c_str()).text().get());
    }
    rows.push_back(std::move(row));
    ++added;
  }
  return added;
}

void XmlLoader::free() { doc_.reset(); }

}  // namespace xml
