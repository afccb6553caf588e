#pragma once
// The program's language wherever Qt formats or speaks for itself, whatever
// the desktop's locale (a bare X display has LANG=C): the numbers and dates
// of Qt's own widgets (the default locale), what Qt formats by the system's
// locale whatever the default (the file dialog's dates), the file
// dialog's sizes and folder types, and Qt's own texts (its translations,
// where they are installed).

class QAbstractProxyModel;
class QCoreApplication;
class QLocale;
class QObject;

namespace ui {

// Makes `locale` the program's; what holds it is a child of `app`, and
// deleting it gives the desktop's locale back (a test does).
QObject* useLocale(QCoreApplication& app, const QLocale& locale);

// Qt's file dialog model with the sizes of its files as the program's
// locale writes them ("12,06 кБ", "4,77 МБ"), where Qt writes them in the
// binary prefixes' Latin units whatever the locale ("12,06 KiB"), and a
// folder's type in Russian ("Папка"), where Qt's installed translations
// leave "Folder".
QAbstractProxyModel* localFileColumns(QObject* parent);

}  // namespace ui
