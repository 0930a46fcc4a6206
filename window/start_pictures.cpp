#include "start_pictures.h"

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

// The stored pictures are compressed with zstd, as one frame, by the build,
// with a window of 256 KiB: some ninety rows at a ratio of 3, all the
// repeats a picture of flat colours has, and small enough that reading a
// picture a row at a time works in memory the processor's cache holds (with
// zstd's default window, several megabytes, the decompressor's own buffer
// would be fresh memory as large as the picture).
constexpr int kWindowLog = 18;
constexpr int kLevel = 19;

// A stored picture's bytes, decompressed in order as they are asked for.
class StoredBytes {
public:
    explicit StoredBytes(const QByteArray& stored)
        : stream_(ZSTD_createDStream()), in_{stored.constData(), std::size_t(stored.size()), 0}
    {
        failed_ = stream_ == nullptr || ZSTD_isError(ZSTD_initDStream(stream_.get())) ||
                  ZSTD_isError(ZSTD_DCtx_setParameter(stream_.get(), ZSTD_d_windowLogMax, kWindowLog));
    }

    // The next `size` bytes into `out`; false when there are not so many.
    bool Next(void* out, std::size_t size)
    {
        ZSTD_outBuffer buffer{out, size, 0};
        while (!failed_ && buffer.pos < buffer.size) {
            const std::size_t read = in_.pos;
            const std::size_t written = buffer.pos;
            // Stuck (the bytes ended early) or broken: no more is read.
            failed_ = ZSTD_isError(ZSTD_decompressStream(stream_.get(), &buffer, &in_)) ||
                      (in_.pos == read && buffer.pos == written);
        }
        return !failed_;
    }

private:
    struct FreeStream {
        void operator()(ZSTD_DStream* stream) const { ZSTD_freeDStream(stream); }
    };
    std::unique_ptr<ZSTD_DStream, FreeStream> stream_;
    ZSTD_inBuffer in_;
    bool failed_ = false;
};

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

bool DrawOnto(QImage& device, QPoint origin, const QRegion& clip, QStringView name, qreal ratio, QSize pixels,
              int slack)
{
    const Entry* entry = Find(name, ratio, pixels, slack);
    // Opaque pixels are the same 32 bits in each of these formats.
    const QImage::Format format = device.format();
    if (entry == nullptr || entry->format != u"rgb32" ||
        (format != QImage::Format_RGB32 && format != QImage::Format_ARGB32 &&
         format != QImage::Format_ARGB32_Premultiplied))
        return false;
    const QByteArray stored = Stored(entry->file);
    StoredBytes bytes(stored);
    Header header{};
    if (!bytes.Next(&header, sizeof header) || StoredSize(header) != entry->pixels)
        return false;
    const QRect placed(origin, entry->pixels);
    std::vector<QRect> spans; // the parts of the picture to write, on the device
    for (const QRect& part : clip) {
        const QRect span = part & placed & device.rect();
        if (!span.isEmpty())
            spans.push_back(span);
    }
    int last = placed.top() - 1; // the last device row written to
    for (const QRect& span : spans)
        last = std::max(last, span.bottom());
    std::vector<std::uint32_t> row(header.width);
    for (int y = placed.top(); y <= last; ++y) {
        if (!bytes.Next(row.data(), row.size() * sizeof row[0]))
            return false;
        for (const QRect& span : spans) {
            if (y < span.top() || y > span.bottom())
                continue;
            // Written where the painter paints: through the device's own
            // pixels, not a copy QImage would make of pixels it shares.
            auto* line = reinterpret_cast<std::uint32_t*>(const_cast<uchar*>(device.constScanLine(y)));
            std::memcpy(line + span.left(), row.data() + (span.left() - placed.left()),
                        std::size_t(span.width()) * sizeof row[0]);
        }
    }
    return true;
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
    if (context == nullptr || ZSTD_isError(ZSTD_CCtx_setParameter(context.get(), ZSTD_c_compressionLevel, kLevel)) ||
        ZSTD_isError(ZSTD_CCtx_setParameter(context.get(), ZSTD_c_windowLog, kWindowLog)))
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
