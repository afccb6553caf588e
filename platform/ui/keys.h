#pragma once
// Key codes for alert keys, hot keys and the test driver.
//
// A code is a key plus modifier bits, laid out as Qt lays them out, so that
// the Qt back end passes codes through unchanged while procedures never see
// a Qt type. Letters and digits are their upper-case ASCII codes.

namespace key {
constexpr int Shift = 0x02000000;
constexpr int Ctrl = 0x04000000;
constexpr int Alt = 0x08000000;
constexpr int Keypad = 0x20000000;
constexpr int ModifierMask = Shift | Ctrl | Alt | Keypad;

constexpr int Esc = 0x01000000;
constexpr int Tab = 0x01000001;
constexpr int Backtab = 0x01000002;
constexpr int Backspace = 0x01000003;
constexpr int Enter = 0x01000004;        // the main Enter key
constexpr int KeypadEnter = 0x01000005;  // Enter of the numeric keypad
constexpr int Insert = 0x01000006;
constexpr int Delete = 0x01000007;
constexpr int Home = 0x01000010;
constexpr int End = 0x01000011;
constexpr int Left = 0x01000012;
constexpr int Up = 0x01000013;
constexpr int Right = 0x01000014;
constexpr int Down = 0x01000015;
constexpr int PgUp = 0x01000016;
constexpr int PgDn = 0x01000017;
constexpr int F1 = 0x01000030;
constexpr int F2 = F1 + 1, F3 = F1 + 2, F4 = F1 + 3, F5 = F1 + 4, F6 = F1 + 5, F7 = F1 + 6, F8 = F1 + 7,
              F9 = F1 + 8, F10 = F1 + 9, F11 = F1 + 10, F12 = F1 + 11;
constexpr int Space = 0x20;
constexpr int Asterisk = 0x2a;
constexpr int Plus = 0x2b;
constexpr int Minus = 0x2d;
constexpr int Period = 0x2e;
constexpr int Equal = 0x3d;

// The numeric keypad's plus: the calendar and calculator key of entries.
constexpr int KeypadPlus = Keypad | Plus;
constexpr int KeypadMinus = Keypad | Minus;

// Mouse buttons alerted like keys (outside Qt's key range).
constexpr int MouseLeft = 0x00ff0001;
constexpr int MouseRight = 0x00ff0002;
constexpr int MouseDouble = 0x00ff0003;  // a double click on a control

// The key without its modifiers.
constexpr int base(int code) { return code & ~ModifierMask; }
}  // namespace key
