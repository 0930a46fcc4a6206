#include "start_pictures.h"

#include <QFile>
#include <QImageReader>

#include <cmath>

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
    // Its format named, and no other tried: no plugin is asked.
    QImageReader reader(entry->file, entry->format.toLatin1());
    reader.setAutoDetectImageFormat(false);
    QImage image = reader.read();
    if (image.size() != entry->pixels)
        return {};
    image.setDevicePixelRatio(ratio);
    return image;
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
