#pragma once
// The check of a party's bank and tax requisites before a payment order goes
// to the bank: account digits and lengths, the accounts' control keys against
// the bank's BIK, the bank directory, the taxpayer number (INN) with its check
// digits and the registration reason code (KPP), as the Bank of Russia and the
// tax service define them.

#include <functional>
#include <string>
#include <string_view>

#include "core/dict/clients.h"
#include "platform/store/schema.h"

// What the bank directory says about a BIK.
enum class BankStanding {
  NoDirectory,  // the directory is empty: nothing can be said
  Unknown,      // no bank has this BIK
  Revoked,      // the bank's licence has been revoked
  Known,
};
using BankDirectoryLookup = std::function<BankStanding(std::string_view bik)>;

// How the two parts of a two-part message are joined.
enum class FaultSeparator { Blank, LineBreak };

// The first fault of the party's requisites as the user reads it, or an empty
// text when they are sound. Accounts are checked whole: an account longer
// than 20 digits is wrong, not cut to 20.
std::string FindRequisitesFault(const ClientsRecord& party, FaultSeparator separator,
                                const BankDirectoryLookup& bankDirectory);

// The check of one party on this thread's buffers: kind 1 the own enterprise
// (the Clients2 buffer), kind 2 the counterparty (the Clients buffer), any
// other kind checks nothing. The bank directory is this thread's BIKCode.
// Separator style 1 puts a line break between the parts of a two-part
// message, any other a blank. `error` is 1 and `text` holds the message (cut
// to `length` characters) when a check failed; 0 and empty otherwise.
void CheckRequisites(Byte& error, std::string& text, size_t length, Byte separatorStyle, Byte partyKind);

// The requisites the counterparty list marks as wrong, by the rules of the
// check above without the bank directory: an account not of 20 characters,
// or whose control key fails against the BIK (an account with a blank BIK
// is not marked; a BIK shorter than nine digits or holding another
// character fails every key); the taxpayer number's length, its "F" of a
// foreign taxpayer, its digits, its kind against "Физическое лицо" and its
// check digits; a registration reason code neither blank, "0" nor of nine
// characters. Texts are taken without their leading and trailing blanks.
struct RequisiteMarks {
  bool inn = false;
  bool kpp = false;
  bool settlement = false;     // CLI:COUNT1
  bool correspondent = false;  // CLI:COUNT2
  bool operator==(const RequisiteMarks&) const = default;
};
RequisiteMarks MarkRequisites(const ClientsRecord& party);
