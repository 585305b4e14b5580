/*
 * Encodes the image as PNG wholly in memory and hands the finished bytes to the atomic write, so a
 * null image or failed encoding never touches the target.
 */
#include "platform/qt_image_file.h"

#include <QBuffer>
#include <QByteArray>
#include <QImage>

namespace platform {

FileResult writePngFile(const QImage& image, const std::filesystem::path& file)
{
    QByteArray data;
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    if (image.isNull() || !image.save(&buffer, "PNG"))
        return FileResult::failure("Das Bild kann nicht erzeugt werden");
    return writeFileAtomically(file, std::string_view(data.constData(), static_cast<std::size_t>(data.size())));
}

} // namespace platform
