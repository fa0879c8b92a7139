// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

namespace Vorquell {

// A profile file, an owner-only secrets file beside it (when not empty) and the frame the window
// writes from them, with the start key and password where neither file gives them. The profile
// library, the window, vorquell-write-card and vorquell-card-number run every row.
struct ProfileCase
{
    // Points at a string literal, so copies of a row share it and nothing has to free it.
    const char* name;
    // Raw bytes rather than text, because some rows carry a byte-order mark or CRLF line ends that
    // have to reach the file unchanged.
    QByteArray profile;
    // May give only part of the secrets: the row with just the key 0F1E2D3C4B5A still has the
    // start password 6B1E4D92 in its frame.
    QByteArray secrets;
    // Two upper-case hex digits for each of the 26 bytes, 52 characters in all, even where the
    // profile spells its key in lower case. The fourth byte, at digit 6, is FE for block data and
    // 01 for the serial number, which is what readsBlock() looks at.
    QString frame;

    // Whether the frame's configuration outputs block data rather than the serial number.
    bool readsBlock() const { return frame.mid(6, 2) == QLatin1String("FE"); }
};

// The next to last byte of a frame is the XOR of the 24 bytes before it, so a row edited in one
// place needs a new checksum as well. Between the first row and the plain Wiegand 42 one, only the
// format byte differs, 02 against 05; that flips the bits 07 and turns the checksum FC into FB.
inline QList<ProfileCase> profileCases()
{
    // Block numbers in the frames count from the start of the card: sector 5 block 1 is 5 * 4 + 1
    // = 21, hex 15. From sector 32 on an S70 sector has 16 blocks, so sector 35 block 12 is 128 +
    // 3 * 16 + 12 = 188, hex BC. The byte range holds the last byte in the high digit and the
    // first in the low one, so 2 to 6 reads 62. The pulse interval stands before the width: 100
    // and 20 read 6414.
    return {
        {"empty file: the window's defaults", QByteArray(), QByteArray(),
         "AA20150102000000FFFFFFFFFFFF40002808AA6B1E4D9200FC03"},
        {"serial number, Wiegand 42, custom pulses, locked, password in force",
         "[profile]\nname=Gate 4\n"
         "[output]\nformat=wiegand42\nbyte-order=high-first\npulse=custom\n"
         "pulse-width=20\npulse-interval=100\n"
         "[data]\nsource=serial-number\n"
         "[protection]\nlock=true\npassword-enabled=true\n"
         "[secrets]\npassword=13572468\n",
         QByteArray(), "AA20150105000000FFFFFFFFFFFF400164145A1357246801F903"},
        {"the same with the start password",
         "[output]\nformat=wiegand42\nbyte-order=high-first\npulse=custom\npulse-width=20\n"
         "pulse-interval=100\n[protection]\nlock=true\npassword-enabled=true\n",
         QByteArray(), "AA20150105000000FFFFFFFFFFFF400164145A6B1E4D92015B03"},
        {"serial number, Wiegand 42, start secrets",
         "[output]\nformat=wiegand42\n[data]\nsource=serial-number\n", QByteArray(),
         "AA20150105000000FFFFFFFFFFFF40002808AA6B1E4D9200FB03"},
        {"serial number, ABA 6H->10D", "[output]\nformat=aba-6h10d\n[data]\nsource=serial-number\ncard=S70\n",
         QByteArray(), "AA20150116000000FFFFFFFFFFFF40002808AA6B1E4D9200E803"},
        {"S50 block data, ABA 6H->10D, secrets in the profile",
         "[output]\nformat=aba-6h10d\n[data]\nsource=block\ncard=S50\nsector=5\nblock=1\n"
         "key-type=B\nfirst-byte=2\nlast-byte=6\n[secrets]\nkey=A1B2C3D4E5F6\npassword=13572468\n",
         QByteArray(), "AA2015FE16051501A1B2C3D4E5F662002808AA13572468009103"},
        {"small sector with a separate secrets file", "[data]\nsource=block\nsector=7\nblock=3\n",
         "[secrets]\nkey=0123456789AB\npassword=13572468\n",
         "AA2015FE02071F000123456789AB40002808AA13572468009B03"},
        {"block of a large S70 sector, ABA 4H+2H->8D, key B",
         "; site north\n[output]\nformat=aba-4h2h8d ; reader firmware 2\n"
         "[data]\nsource=block\ncard=S70\nsector=35\nblock=12\nkey-type=B\n"
         "first-byte=11\nlast-byte=15\n"
         "[secrets]\nkey=a1b2c3d4e5f6\n",
         QByteArray(), "AA2015FE2523BC01A1B2C3D4E5F6FB002808AA6B1E4D92001603"},
        {"S70 sector 35 block 12, ABA 4H+2H->10D, key from a secrets file",
         "[output]\nformat=aba-4h2h10d\n[data]\nsource=block\ncard=S70\nsector=35\nblock=12\n"
         "first-byte=11\nlast-byte=15\n",
         "[secrets]\nkey=0F1E2D3C4B5A\n", "AA0E599673D81F1625C31E9AB213B913C72E84F772AFED0D7C83"},
        {"block of a large S70 sector, ABA, custom pulses, locked, own secrets",
         "[output]\nformat=aba-4h2h10d\nbyte-order=high-first\npulse=custom\n"
         "pulse-width=20\npulse-interval=100\n"
         "[data]\nsource=block\ncard=S70\nsector=35\nblock=12\nkey-type=B\n"
         "first-byte=11\nlast-byte=15\n"
         "[protection]\nlock=true\npassword-enabled=true\n"
         "[secrets]\nkey=A1B2C3D4E5F6\npassword=13572468\n",
         QByteArray(), "AA2015FE2423BC01A1B2C3D4E5F6FB0164145A13572468011503"},
        {"block, Wiegand 26, start key and password, CRLF lines",
         "[output]\r\nformat=wiegand26\r\n[data]\r\nsource=block\r\nsector=15\r\nblock=3\r\n", QByteArray(),
         "AA2015FE020F3F005D27A9C3E14B40002808AA6B1E4D92008903"},
        {"the README's worked example, with a byte-order mark",
         "\xEF\xBB\xBF; north-gate.ini\n[profile]\nname=\"North gate\"\n[output]\n"
         "format=wiegand34              ; wiegand26|wiegand34|wiegand42|aba-6h8d\n"
         "byte-order=high-first         ; low-first|high-first\n"
         "pulse=default                 ; default (8 and 40) | custom\n"
         "[data]\nsource=block\ncard=S50\nsector=5\nblock=1\nkey-type=B\nfirst-byte=2\n"
         "last-byte=6                   ; 0..15, at most first-byte + 4\n"
         "[protection]\nlock=true\npassword-enabled=true\n"
         "[secrets]\nkey=A1B2C3D4E5F6              ; 12 hex digits\npassword=13572468\n",
         QByteArray(), "AA2015FE04051501A1B2C3D4E5F6620128085A13572468017303"},
    };
}

} // namespace Vorquell
