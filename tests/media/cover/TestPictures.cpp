#include "tests/media/cover/TestPictures.h"

extern "C" {
#include <libavutil/crc.h>
#include <libswscale/swscale.h>
}

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <ostream>

#include "media/convert/Ffmpeg.h"
#include "media/cover/PictureDecoder.h"
#include "tests/support/TempDir.h"

namespace trekvoz::testing {
namespace ff = convert::ff;
namespace {

Rgb QuadrantAt(int x, int y, int width, int height) {
    if (y < height / 2) return x < width / 2 ? kTopLeft : kTopRight;
    return x < width / 2 ? kBottomLeft : kBottomRight;
}

std::uint8_t Luminance(Rgb colour) {
    return static_cast<std::uint8_t>((299 * colour.red + 587 * colour.green + 114 * colour.blue) /
                                     1000);
}

AVPixelFormat FormatOf(PngPixels pixels) {
    switch (pixels) {
        case PngPixels::Rgb:
            return AV_PIX_FMT_RGB24;
        case PngPixels::Grey:
            return AV_PIX_FMT_GRAY8;
        case PngPixels::RgbaHalfOpaque:
        case PngPixels::RgbaClearBottom:
            return AV_PIX_FMT_RGBA;
    }
    return AV_PIX_FMT_RGB24;
}

std::uint8_t OpacityAt(PngPixels pixels, int y, int height) {
    if (pixels == PngPixels::RgbaHalfOpaque) return 128;
    return y < height / 2 ? 255 : 0;
}

void Fill(AVFrame& frame, PngPixels pixels) {
    for (int y = 0; y < frame.height; ++y) {
        std::uint8_t* row = frame.data[0] + static_cast<std::ptrdiff_t>(y) * frame.linesize[0];
        for (int x = 0; x < frame.width; ++x) {
            const Rgb colour = QuadrantAt(x, y, frame.width, frame.height);
            if (pixels == PngPixels::Grey) {
                row[x] = Luminance(colour);
                continue;
            }
            std::uint8_t* pixel = row + x * (frame.format == AV_PIX_FMT_RGBA ? 4 : 3);
            pixel[0] = static_cast<std::uint8_t>(colour.red);
            pixel[1] = static_cast<std::uint8_t>(colour.green);
            pixel[2] = static_cast<std::uint8_t>(colour.blue);
            if (frame.format == AV_PIX_FMT_RGBA) pixel[3] = OpacityAt(pixels, y, frame.height);
        }
    }
}

}  // namespace

std::string KeptPicture(std::string_view name) {
    return TempDir::read(std::string(TREKVOZ_COVER_PICTURES "/").append(name));
}

std::string QuadrantsPng(int width, int height, PngPixels pixels) {
    const AVCodec* codec = avcodec_find_encoder(AV_CODEC_ID_PNG);
    ff::Codec encoder(avcodec_alloc_context3(codec));
    ff::Frame frame(av_frame_alloc());
    ff::Packet packet(av_packet_alloc());
    if (!codec || !encoder || !frame || !packet) return {};
    encoder->width = frame->width = width;
    encoder->height = frame->height = height;
    encoder->pix_fmt = FormatOf(pixels);
    frame->format = encoder->pix_fmt;
    encoder->time_base = {1, 1};
    if (avcodec_open2(encoder.get(), codec, nullptr) < 0 || av_frame_get_buffer(frame.get(), 0) < 0)
        return {};
    Fill(*frame, pixels);
    if (avcodec_send_frame(encoder.get(), frame.get()) < 0 ||
        avcodec_send_frame(encoder.get(), nullptr) < 0 ||
        avcodec_receive_packet(encoder.get(), packet.get()) < 0)
        return {};
    return std::string(reinterpret_cast<const char*>(packet->data),
                       static_cast<std::size_t>(packet->size));
}

std::string ClaimingSize(std::string png, std::uint32_t width, std::uint32_t height) {
    // The signature (8 bytes), then IHDR: its length (4), its type and 13 bytes of data that
    // open with the width and height, big-endian, and the CRC-32 of type and data.
    constexpr std::size_t kType = 12, kData = 16, kCrc = 29;
    const auto put = [&png](std::size_t at, std::uint32_t value) {
        for (int byte = 0; byte < 4; ++byte)
            png[at + static_cast<std::size_t>(byte)] = static_cast<char>(value >> (24 - 8 * byte));
    };
    put(kData, width);
    put(kData + 4, height);
    const std::uint32_t crc =
        av_crc(av_crc_get_table(AV_CRC_32_IEEE_LE), UINT32_MAX,
               reinterpret_cast<const std::uint8_t*>(png.data()) + kType, kCrc - kType) ^
        UINT32_MAX;
    put(kCrc, crc);
    return png;
}

Rgb Looked::At(int x, int y) const {
    const std::size_t at = (static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                            static_cast<std::size_t>(x)) *
                           3;
    return {static_cast<std::uint8_t>(rgb[at]), static_cast<std::uint8_t>(rgb[at + 1]),
            static_cast<std::uint8_t>(rgb[at + 2])};
}

std::optional<Looked> LookAt(std::string_view picture) {
    const std::optional<media::DecodedPicture> decoded = media::DecodePicture(picture);
    if (!decoded) return std::nullopt;
    const AVFrame& frame = *decoded->frame;
    Looked looked{frame.width, frame.height,
                  std::string(static_cast<std::size_t>(frame.width) * frame.height * 3, '\0')};
    const std::unique_ptr<SwsContext, decltype(&sws_freeContext)> scaler(
        sws_getContext(frame.width, frame.height, static_cast<AVPixelFormat>(frame.format),
                       frame.width, frame.height, AV_PIX_FMT_RGB24, SWS_POINT, nullptr, nullptr,
                       nullptr),
        &sws_freeContext);
    if (!scaler) return std::nullopt;
    std::uint8_t* planes[1] = {reinterpret_cast<std::uint8_t*>(looked.rgb.data())};
    const int strides[1] = {frame.width * 3};
    if (sws_scale(scaler.get(), frame.data, frame.linesize, 0, frame.height, planes, strides) !=
        frame.height)
        return std::nullopt;
    return looked;
}

bool Near(Rgb seen, Rgb expected, int tolerance) {
    return std::abs(seen.red - expected.red) <= tolerance &&
           std::abs(seen.green - expected.green) <= tolerance &&
           std::abs(seen.blue - expected.blue) <= tolerance;
}

void PrintTo(const Rgb& colour, std::ostream* out) {
    *out << "(" << colour.red << ", " << colour.green << ", " << colour.blue << ")";
}

}  // namespace trekvoz::testing

namespace trekvoz::media {

void PrintTo(const PictureSize& size, std::ostream* out) {
    *out << size.width << " x " << size.height;
}

}  // namespace trekvoz::media
