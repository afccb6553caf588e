#pragma once
// The product as the program names it in its title, greeting, About window
// and links, and the build it is.

#include "platform/runtime/date.h"

inline constexpr const char* kProductName = "Tallixor";
inline constexpr const char* kProductTagline = "торговля и учет малого предприятия";
// The picture of the product: the frame's icon, the tray icon, the greeting.
inline constexpr const char* kProductIcon = "x-office-spreadsheet";
// The maker's fuller product, of which this program is a simplified variant.
inline constexpr const char* kSiblingName = "Brastel";
inline constexpr const char* kSiblingTagline = "управление торговым предприятием";

// The build date: it names the column-layout file, travels with backups and
// shows as the version in the About window.
inline Date BuildDate() { return Date::fromYmd(2007, 11, 22); }

// The maker, its web pages and mail boxes, opened through OpenLink.
inline constexpr const char* kMakerName = "Tallix";
inline constexpr const char* kSiteHost = "www.tallix.example";
inline constexpr const char* kSiteAddress = "https://www.tallix.example/";
inline constexpr const char* kMirrorHost = "tallix.example.net";
inline constexpr const char* kMirrorAddress = "https://tallix.example.net/";
inline constexpr const char* kForumAddress = "https://forum.tallix.example/";
inline constexpr const char* kIcqContactAddress = "https://www.tallix.example/contact/icq";
inline constexpr const char* kSupportMail = "support@tallix.example";
inline constexpr const char* kSalesMail = "sales@tallix.example";
