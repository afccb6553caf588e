#pragma once
// The frame's title and the storage kind it names.

#include <optional>
#include <string>
#include <string_view>

// The storage kind of the settings table's run-time file name: 1 Standart
// ("tx22.dat"), 2 P.SQL ("tx22.mkd"), 3 dBase ("tx22.dbf"), 4 M.SQL (the
// SQL table "dbo.SetUp"); any other name is the native kind 1.
int StorageKindOf(std::string_view settingsFile);

// "Tallixor Standart -> (<own enterprise>)", or without the enterprise when
// the settings name none that exists.
std::string FrameTitle(int storageKind, const std::optional<std::string>& enterprise);
