// The pictures of the window's first frame, as the build drew them.
//
// The build draws the face, the OFF key and the display showing the text
// the calculator opens with, at the pixel ratios of the screens people use,
// with the window's own drawing code (picture-render), and writes one list
// of what it drew: a line per picture, its name, pixel ratio, size in
// device pixels, format and file, and for the display the text it shows.
// The window reads that list, and asks for a picture by name at its size and
// ratio; only the one it needs is read. Nothing else knows the pictures'
// file names, formats or ratios: window/CMakeLists.txt has the one list of
// what is drawn and at which ratios.
#pragma once

#include <QByteArray>
#include <QImage>
#include <QSize>
#include <QString>
#include <QStringView>

#include <vector>

namespace calc::start_pictures {

struct Entry {
    QString name;  // "face", "off", "display"
    qreal ratio = 0;
    QSize pixels;  // in device pixels
    QString format; // "rgb32" (opaque) or "argb32pm" (premultiplied alpha)
    QString file;  // in the resources
    QString text;  // what the display shows in it; empty for the others
};

// What the build drew, as its list says.
[[nodiscard]] const std::vector<Entry>& Drawn();

// The entry of the picture drawn ahead under this name at this pixel ratio
// and size in device pixels, or null when the build drew none such. Within
// `slack` device pixels will do: Qt may carry a ratio with a float's
// precision (1.1 as 1.09999), and a size rounded from it may come out a
// pixel short of the build's.
[[nodiscard]] const Entry* Find(QStringView name, qreal ratio, QSize pixels, int slack = 0);

// That picture read, with its ratio; a null image when there is none.
[[nodiscard]] QImage Read(QStringView name, qreal ratio, QSize pixels, int slack = 0);

// A picture as the build stores it, in `format` ("rgb32", or "argb32pm" for
// one with transparent pixels): a short header (its size) and then its
// pixels exactly as the window paints them, compressed with zstd, so that
// reading one is a decompression and no conversion. Empty when the format
// is unknown.
[[nodiscard]] QByteArray Encode(const QImage& image, QStringView format);

// The picture `Encode` stored; a null image when the bytes hold none in
// that format.
[[nodiscard]] QImage Decode(const QByteArray& stored, QStringView format);

// The text the display shows in its pictures.
[[nodiscard]] QString DisplayText();

} // namespace calc::start_pictures
