#pragma once
// The character set of a GEDCOM file, and its bytes read as text.
//
// The rule, in order:
//  1. A byte-order mark decides: UTF-8, or UTF-16 (the GEDCOM "UNICODE") in either byte
//     order; UTF-16 without a mark is recognised by the zero byte beside the first "0".
//  2. Otherwise the header's CHAR value is read (the HEAD record is ASCII in every set):
//     UTF-8 and UNICODE mean UTF-8; ANSEL means ANSEL; ASCII means ASCII; WINDOWS-1251,
//     CP1251 and CYRILLIC mean cp1251; WINDOWS-1252 and CP1252 mean cp1252; IBMPC and CP437
//     mean cp437, CP866 and IBM866 cp866; ANSI means the Windows code page, cp1251 or cp1252
//     as step 4 tells them apart.
//  3. The bytes overrule a header that cannot be right: bytes all below 0x80 are ASCII
//     whatever the header says (royal92.ged claims ANSEL); bytes that are valid UTF-8 with
//     multi-byte sequences are UTF-8 under an ANSEL, ASCII, ANSI or missing header; a file
//     that claims UTF-8 (or ASCII) but is not valid UTF-8 goes to step 4.
//  4. Without a usable header, single-byte text is Cyrillic (cp1251) when most of its words
//     that hold bytes above 0x7F consist of such bytes only (Russian words are written
//     wholly in them), and Western (cp1252) otherwise (an accented letter sits among ASCII
//     letters: "Jos\xE9").
// The text is composed (NFC) in every case.

#include <QByteArrayView>
#include <QString>

class QIODevice;

namespace lineo::gedcom {

class GedcomEncoding
{
public:
    enum Kind { Ascii, Utf8, Utf16LE, Utf16BE, Ansel, Cp1251, Cp1252, Cp437, Cp866 };

    struct Detection
    {
        Kind kind = Ascii;
        QString declared;   // the header's CHAR value, empty when none
        bool byteOrderMark = false;
        QString note;       // why the bytes overruled the header; empty when they did not
    };

    static Detection detect(QByteArrayView bytes);
    // The same rule on a file read piece by piece from the device's start (UTF-16 is read
    // whole); false when the device fails.
    static bool detect(QIODevice &device, Detection *detection);
    // fileStart: the bytes begin the file, and a byte-order mark there is dropped. The pieces
    // of a file cut by LinePieces decode as the whole file does.
    static QString decode(QByteArrayView bytes, Kind kind, bool fileStart = true);

    // "UTF-8", "ANSEL", "cp1251" ...
    static QString name(Kind kind);
    // The detection as the import report states it.
    static QString describe(const Detection &detection);

    // The header's CHAR value, empty when the header has none.
    static QString declaredCharset(QByteArrayView bytes);
    // The step 4 rule on single-byte text.
    static bool looksCyrillic(QByteArrayView bytes);
};

} // namespace lineo::gedcom
