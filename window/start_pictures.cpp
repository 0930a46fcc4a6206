#include "start_pictures.h"

#include "window/start_path.h"

#include <QFile>
#include <QResource>

#include <zstd.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>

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
// in the machine's order (the build draws them on the machine it builds
// for), all compressed (below).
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

// No side of a stored picture is longer.
constexpr std::uint32_t kMaxSide = 16384;

// The picture's size in the header, or an empty size when it holds none.
QSize StoredSize(const Header& header)
{
    if (std::memcmp(header.magic, kMagic, sizeof kMagic) != 0 || header.width > kMaxSide || header.height > kMaxSide)
        return {};
    return {int(header.width), int(header.height)};
}

// The stored pictures are compressed with zstd, as one frame, by the build.
constexpr int kLevel = 19;

// What the resources hold for a picture: as stored, when they keep it so.
QByteArray Stored(const QString& file)
{
    const QResource resource(file);
    if (resource.compressionAlgorithm() == QResource::NoCompression)
        return QByteArray::fromRawData(reinterpret_cast<const char*>(resource.data()), resource.size());
    return resource.uncompressedData();
}

} // namespace

const std::vector<Entry>& Drawn()
{
    static const std::vector<Entry> drawn = ReadList();
    return drawn;
}

const Entry* Find(QStringView name, qreal ratio, QSize pixels, int slack)
{
    if (!Takes(StartPart::StoredPictures))
        return nullptr;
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
    QImage image = Decode(Stored(entry->file), entry->format);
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

    const std::unique_ptr<ZSTD_CCtx, decltype(&ZSTD_freeCCtx)> context(ZSTD_createCCtx(), &ZSTD_freeCCtx);
    QByteArray compressed(qsizetype(ZSTD_compressBound(std::size_t(bytes.size()))), Qt::Uninitialized);
    if (context == nullptr || ZSTD_isError(ZSTD_CCtx_setParameter(context.get(), ZSTD_c_compressionLevel, kLevel)))
        return {};
    const std::size_t size = ZSTD_compress2(context.get(), compressed.data(), std::size_t(compressed.size()),
                                            bytes.constData(), std::size_t(bytes.size()));
    if (ZSTD_isError(size))
        return {};
    compressed.truncate(qsizetype(size));
    return compressed;
}

QImage Decode(const QByteArray& stored, QStringView format)
{
    // Whole, in one call: zstd then needs no buffer of its own beyond the
    // picture's bytes, which the image keeps and reads its pixels from.
    const QImage::Format pixelFormat = StoredFormat(format);
    const unsigned long long size = ZSTD_getFrameContentSize(stored.constData(), std::size_t(stored.size()));
    if (pixelFormat == QImage::Format_Invalid || size == ZSTD_CONTENTSIZE_ERROR ||
        size == ZSTD_CONTENTSIZE_UNKNOWN || size < sizeof(Header) ||
        size > sizeof(Header) + std::uint64_t(kMaxSide) * kMaxSide * 4)
        return {};
    auto bytes = std::make_unique<QByteArray>(qsizetype(size), Qt::Uninitialized);
    if (ZSTD_decompress(bytes->data(), std::size_t(size), stored.constData(), std::size_t(stored.size())) != size)
        return {};
    Header header{};
    std::memcpy(&header, bytes->constData(), sizeof header);
    const QSize pixels = StoredSize(header);
    if (pixels.isEmpty() || size != sizeof header + std::uint64_t(pixels.width()) * std::uint64_t(pixels.height()) * 4)
        return {};
    const uchar* first = reinterpret_cast<const uchar*>(bytes->constData() + sizeof header);
    QByteArray* kept = bytes.release();
    return QImage(first, pixels.width(), pixels.height(), qsizetype(pixels.width()) * 4, pixelFormat,
                  [](void* data) { delete static_cast<QByteArray*>(data); }, kept);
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
