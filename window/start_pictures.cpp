#include "start_pictures.h"

#include <QFile>
#include <QResource>

#include <cmath>
#include <cstdint>
#include <cstring>

namespace calc::start_pictures {
namespace {

const QString kFolder = QStringLiteral(":/calcolatrice/start/");

// "name ratio width height format file [text]", one picture a line.
std::vector<Entry> ReadList()
{
    std::vector<Entry> entries;
    QFile list(kFolder + QStringLiteral("pictures.list"));
    if (!list.open(QIODevice::ReadOnly | QIODevice::Text))
        return entries;
    while (!list.atEnd()) {
        const QStringList fields = QString::fromUtf8(list.readLine()).trimmed().split(u' ');
        if (fields.size() < 6)
            continue;
        entries.push_back({fields[0], fields[1].toDouble(), QSize(fields[2].toInt(), fields[3].toInt()), fields[4],
                           kFolder + fields[5], fields.size() > 6 ? fields[6] : QString()});
    }
    return entries;
}

// The stored pictures: a header, then the rows of pixels, 4 bytes a pixel
// in the machine's order (the build draws them on the machine it builds for).
constexpr char kMagic[8] = {'C', 'A', 'L', 'C', 'P', 'I', 'X', '1'};
struct Header {
    char magic[8];
    std::uint32_t width;
    std::uint32_t height;
};
static_assert(sizeof(Header) == 16); // keeps the rows aligned

QImage::Format StoredFormat(QStringView format)
{
    if (format == u"rgb32")
        return QImage::Format_RGB32;
    if (format == u"argb32pm")
        return QImage::Format_ARGB32_Premultiplied;
    return QImage::Format_Invalid;
}

// Qt may carry a scale factor with a float's precision (1.1 as 1.09999).
bool SameRatio(qreal a, qreal b) { return std::abs(a - b) < 1e-3; }

} // namespace

const std::vector<Entry>& Drawn()
{
    static const std::vector<Entry> drawn = ReadList();
    return drawn;
}

const Entry* Find(QStringView name, qreal ratio, QSize pixels, int slack)
{
    for (const Entry& entry : Drawn()) {
        if (entry.name == name && SameRatio(entry.ratio, ratio) &&
            std::abs(entry.pixels.width() - pixels.width()) <= slack &&
            std::abs(entry.pixels.height() - pixels.height()) <= slack)
            return &entry;
    }
    return nullptr;
}

QImage Read(QStringView name, qreal ratio, QSize pixels, int slack)
{
    const Entry* entry = Find(name, ratio, pixels, slack);
    if (entry == nullptr)
        return {};
    const QResource resource(entry->file);
    QImage image = Decode(resource.uncompressedData(), entry->format);
    if (image.size() != entry->pixels)
        return {};
    image.setDevicePixelRatio(ratio);
    return image;
}

QByteArray Encode(const QImage& image, QStringView format)
{
    const QImage::Format stored = StoredFormat(format);
    if (stored == QImage::Format_Invalid || image.isNull())
        return {};
    const QImage pixels = image.convertToFormat(stored);
    Header header{};
    std::memcpy(header.magic, kMagic, sizeof kMagic);
    header.width = static_cast<std::uint32_t>(pixels.width());
    header.height = static_cast<std::uint32_t>(pixels.height());
    QByteArray bytes(reinterpret_cast<const char*>(&header), sizeof header);
    const qsizetype row = qsizetype(pixels.width()) * 4;
    for (int y = 0; y < pixels.height(); ++y)
        bytes.append(reinterpret_cast<const char*>(pixels.constScanLine(y)), row);
    return bytes;
}

QImage Decode(const QByteArray& bytes, QStringView format)
{
    const QImage::Format stored = StoredFormat(format);
    Header header{};
    if (stored == QImage::Format_Invalid || bytes.size() < qsizetype(sizeof header))
        return {};
    std::memcpy(&header, bytes.constData(), sizeof header);
    const qsizetype width = header.width;
    const qsizetype height = header.height;
    if (std::memcmp(header.magic, kMagic, sizeof kMagic) != 0 || width == 0 || height == 0 || width > 16384 ||
        height > 16384 || bytes.size() != qsizetype(sizeof header) + width * height * 4)
        return {};
    // The image keeps its own reference to the bytes, and reads the pixels
    // where they are.
    auto* kept = new QByteArray(bytes);
    return QImage(reinterpret_cast<const uchar*>(kept->constData() + sizeof header), int(width), int(height),
                  width * 4, stored, [](void* data) { delete static_cast<QByteArray*>(data); }, kept);
}

QString DisplayText()
{
    for (const Entry& entry : Drawn()) {
        if (entry.name == u"display")
            return entry.text;
    }
    return {};
}

} // namespace calc::start_pictures
