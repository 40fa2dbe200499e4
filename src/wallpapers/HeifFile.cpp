/*
 * Converts between QImage and HEIC bytes through libheif, with 8-bit interleaved RGB as the common
 * pixel form in both directions. Writing copies the rows into a libheif picture, encodes it into a
 * context and sends that context to the device; reading runs the other way from a byte array. Each
 * libheif object goes to an owning pointer once the call that made it has succeeded, so an early
 * return releases what was made so far.
 */
#include "wallpapers/HeifFile.h"

#include <QIODevice>

#include <libheif/heif.h>

#include <cstring>
#include <memory>

namespace tw::HeifFile {

namespace {

QString describe(const heif_error& e) { return QString::fromUtf8(e.message ? e.message : "unknown HEIF error"); }

// One deleter serves all four libheif types: overload resolution picks the release function that
// fits the pointer.
struct Freers {
    void operator()(heif_context* c) const { heif_context_free(c); }
    void operator()(heif_encoder* e) const { heif_encoder_release(e); }
    void operator()(heif_image* i) const { heif_image_release(i); }
    void operator()(heif_image_handle* h) const { heif_image_handle_release(h); }
};
template <class T> using Owned = std::unique_ptr<T, Freers>;

// The callback libheif hands its output to; userdata is the device given to heif_context_write. A
// short write is reported as an error, just like a failed one. The messages are literals, so they
// outlive the call.
heif_error toDevice(heif_context*, const void* data, size_t size, void* userdata) {
    auto* device = static_cast<QIODevice*>(userdata);
    if (device->write(static_cast<const char*>(data), static_cast<qint64>(size)) != static_cast<qint64>(size))
        return {heif_error_Encoding_error, heif_suberror_Cannot_write_output_data, "couldn't write the picture"};
    return {heif_error_Ok, heif_suberror_Unspecified, "ok"};
}

} // namespace

std::optional<QString> write(const QImage& image, QIODevice& device) {
    // Gives three bytes per pixel in the order libheif's interleaved RGB expects; a null image
    // stays null and is turned away next.
    const QImage rgb = image.convertToFormat(QImage::Format_RGB888);
    if (rgb.isNull()) return QStringLiteral("no picture to encode");
    Owned<heif_context> context(heif_context_alloc());
    if (!context) return QStringLiteral("out of memory");
    heif_encoder* rawEncoder = nullptr;
    heif_error e = heif_context_get_encoder_for_format(context.get(), heif_compression_HEVC, &rawEncoder);
    if (e.code != heif_error_Ok) return QStringLiteral("no HEIC encoder: ") + describe(e);
    Owned<heif_encoder> encoder(rawEncoder);
    heif_encoder_set_lossy_quality(encoder.get(), 95);
    // x265's default preset spends half a minute on a 4K picture; "fast" a few seconds, for a
    // slightly larger file. An encoder without presets keeps its own way.
    heif_encoder_set_parameter_string(encoder.get(), "preset", "fast");
    heif_image* rawImage = nullptr;
    e = heif_image_create(rgb.width(), rgb.height(), heif_colorspace_RGB, heif_chroma_interleaved_RGB, &rawImage);
    if (e.code != heif_error_Ok) return describe(e);
    Owned<heif_image> picture(rawImage);
    e = heif_image_add_plane(picture.get(), heif_channel_interleaved, rgb.width(), rgb.height(), 8);
    if (e.code != heif_error_Ok) return describe(e);
    int stride = 0;
    uint8_t* plane = heif_image_get_plane(picture.get(), heif_channel_interleaved, &stride);
    if (!plane) return QStringLiteral("out of memory");
    // Rows are copied singly because the two sides may pad them differently: a picture 5 pixels
    // wide has 15 bytes of colour per row, but QImage pads its rows to 16.
    for (int y = 0; y < rgb.height(); ++y) std::memcpy(plane + static_cast<size_t>(y) * stride, rgb.constScanLine(y), static_cast<size_t>(rgb.width()) * 3);
    heif_image_handle* rawHandle = nullptr;
    e = heif_context_encode_image(context.get(), picture.get(), encoder.get(), nullptr, &rawHandle);
    if (e.code != heif_error_Ok) return describe(e);
    Owned<heif_image_handle> handle(rawHandle);
    heif_writer writer{};
    writer.writer_api_version = 1;
    writer.write = toDevice;
    // The device is first touched here, so an earlier failure leaves it unwritten; a failure now
    // may leave part of a file on it.
    e = heif_context_write(context.get(), &writer, &device);
    if (e.code != heif_error_Ok) return describe(e);
    return std::nullopt;
}

QImage read(const QByteArray& bytes) {
    Owned<heif_context> context(heif_context_alloc());
    if (!context || bytes.isEmpty()) return {};
    // The context reads straight from the caller's bytes, which must stay unchanged until it is
    // freed at the end of this function.
    if (heif_context_read_from_memory_without_copy(context.get(), bytes.constData(), static_cast<size_t>(bytes.size()), nullptr).code != heif_error_Ok)
        return {};
    heif_image_handle* rawHandle = nullptr;
    if (heif_context_get_primary_image_handle(context.get(), &rawHandle).code != heif_error_Ok) return {};
    Owned<heif_image_handle> handle(rawHandle);
    heif_image* rawImage = nullptr;
    if (heif_decode_image(handle.get(), &rawImage, heif_colorspace_RGB, heif_chroma_interleaved_RGB, nullptr).code != heif_error_Ok) return {};
    Owned<heif_image> picture(rawImage);
    const int w = heif_image_get_width(picture.get(), heif_channel_interleaved);
    const int h = heif_image_get_height(picture.get(), heif_channel_interleaved);
    int stride = 0;
    const uint8_t* plane = heif_image_get_plane_readonly(picture.get(), heif_channel_interleaved, &stride);
    if (!plane || w <= 0 || h <= 0) return {};
    QImage out(w, h, QImage::Format_RGB888);
    if (out.isNull()) return {};
    for (int y = 0; y < h; ++y) std::memcpy(out.scanLine(y), plane + static_cast<size_t>(y) * stride, static_cast<size_t>(w) * 3);
    return out;
}

} // namespace tw::HeifFile
