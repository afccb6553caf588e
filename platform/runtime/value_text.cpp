#include "platform/runtime/value_text.h"

#include <cstdlib>

#include "platform/runtime/codepage.h"
#include "platform/runtime/date.h"
#include "platform/runtime/decimal.h"
#include "platform/runtime/picture.h"

namespace {

std::string trim(const std::string& s) { return std::string(stripBlanks(s)); }

long long toInteger(std::string_view raw) { return std::strtoll(std::string(raw).c_str(), nullptr, 10); }

// Controls without a picture still show dates and times the usual way.
std::string defaultPicture(ValueKind kind) {
  switch (kind) {
    case ValueKind::Date: return "d06.b";
    case ValueKind::Time: return "t04b";
    default: return {};
  }
}

std::string cut(std::string_view text, int chars) {
  if (chars <= 0) return std::string(text);
  return std::string(utf8Left(text, size_t(chars)));
}

}  // namespace

DisplayFormat::DisplayFormat(std::string_view pictureView, ValueKind kind) {
  std::string pictureText = pictureView.empty() ? defaultPicture(kind) : std::string(pictureView);
  if (!pictureText.empty()) picture_.emplace(pictureText);
}

std::string DisplayFormat::text(std::string_view raw) const {
  if (!picture_) return std::string(raw);
  const Picture& picture = *picture_;
  switch (picture.kind()) {
    case Picture::Kind::Number: {
      auto value = Decimal::parse(raw);
      return picture.shown(value ? *value : Decimal(0));
    }
    case Picture::Kind::Date: return trim(picture.format(Date(int32_t(toInteger(raw)))));
    case Picture::Kind::Time: return trim(picture.format(Time(int32_t(toInteger(raw)))));
    case Picture::Kind::String: return cut(raw, picture.width());
    case Picture::Kind::Invalid: break;
  }
  return std::string(raw);
}

std::string DisplayFormat::text(std::string&& raw) const {
  textInPlace(raw);
  return std::move(raw);
}

void DisplayFormat::textInPlace(std::string& raw) const {
  if (picture_ && picture_->kind() != Picture::Kind::String) raw = text(std::string_view(raw));
  else if (picture_ && picture_->width() > 0) raw.resize(utf8Left(raw, size_t(picture_->width())).size());
}

std::string DisplayFormat::text(const Decimal& v) const {
  if (picture_ && picture_->kind() == Picture::Kind::Number) return picture_->shown(v);
  return text(v.toString());
}

std::string DisplayFormat::text(Date d) const {
  if (picture_ && picture_->kind() == Picture::Kind::Date) return picture_->shown(d);
  return text(std::to_string(d.number()));
}

std::string displayText(std::string_view picture, ValueKind kind, std::string_view raw) {
  return DisplayFormat(picture, kind).text(raw);
}

std::optional<std::string> parseInput(std::string_view pictureView, ValueKind valueKind, int maxChars,
                                      std::string_view typed) {
  std::string pictureText = pictureView.empty() ? defaultPicture(valueKind) : std::string(pictureView);
  Picture picture(pictureText.empty() ? std::string_view("s0") : std::string_view(pictureText));
  Picture::Kind kind = pictureText.empty() ? Picture::Kind::String : picture.kind();
  if (kind == Picture::Kind::String || kind == Picture::Kind::Invalid) {
    if (valueKind == ValueKind::Number) {
      auto value = Decimal::parse(typed.empty() ? std::string_view("0") : typed);
      if (!value) return std::nullopt;
      return value->toString();
    }
    int width = maxChars;
    if (kind == Picture::Kind::String && picture.width() > 0 && (width == 0 || picture.width() < width))
      width = picture.width();
    return cut(typed, width);
  }
  switch (kind) {
    case Picture::Kind::Number: {
      auto value = picture.parseNumber(typed);
      if (!value) return std::nullopt;
      return value->toString();
    }
    case Picture::Kind::Date: {
      auto value = picture.parseDate(typed);
      if (!value) return std::nullopt;
      return std::to_string(value->number());
    }
    case Picture::Kind::Time: {
      auto value = picture.parseTime(typed);
      if (!value) return std::nullopt;
      return std::to_string(value->value());
    }
    default: return std::string(typed);
  }
}

bool typingFits(std::string_view pictureView, std::string_view typed) {
  if (pictureView.empty()) return true;
  Picture picture(pictureView);
  if (picture.kind() != Picture::Kind::Number) return true;
  if (picture.parseNumber(typed)) return true;
  // One more figure would make it a number: a sign or a point typed so far.
  return picture.parseNumber(std::string(typed) + "0").has_value();
}
