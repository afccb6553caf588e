#pragma once
// The help pages the document windows open, one a kind of document: its
// list, its form and the windows they lead to open the same page.

inline constexpr const char* kBankHelp = "BrowseBank.htm";
inline constexpr const char* kCashHelp = "BrowseKass.htm";
inline constexpr const char* kDebtHelp = "BrowseFall.htm";
inline constexpr const char* kStockHelp = "BrowseSclad.htm";
