/*
 * Reads a video's length and pixel size through libavformat, and encodes single-colour clips with
 * the library's MPEG-4 encoder. Reading takes the values from the opened container and probes
 * packets only when the length or width is missing. Writing runs in a fixed order: encoder, output
 * file, header, frames, flush, trailer. One flag, ok, carries a failure past the remaining steps
 * to the shared cleanup at the end.
 */
#include "zorviacore/ZVVideoMedia.h"

#include <QFile>
#include <QFileInfo>
#include <cmath>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/dict.h>
#include <libavutil/log.h>
}

namespace {

// The demuxers a phone's videos come in. Play lists, concatenation lists and
// image sequences are left out: they name other files to open.
const char *const kContainerWhitelist = "mov,matroska,webm,mpegts,avi,mpeg,flv,asf,ogg";

void quietLibrary()
{
    // The log level is process-wide; the static's initialiser runs once, even when several threads
    // call at the same time.
    static const bool quiet = [] {
        av_log_set_level(AV_LOG_QUIET);
        return true;
    }();
    (void)quiet;
}

// Closes the input on every return path of info; a context still null is accepted by
// avformat_close_input.
struct InputCloser
{
    AVFormatContext *context = nullptr;
    ~InputCloser() { avformat_close_input(&context); }
};

} // namespace

ZVVideoMedia::Info ZVVideoMedia::info(const QString &localPath)
{
    quietLibrary();
    Info result;
    if (!QFileInfo(localPath).isFile())
        return result;
    InputCloser input;
    AVDictionary *options = nullptr;
    av_dict_set(&options, "protocol_whitelist", "file", 0);
    av_dict_set(&options, "format_whitelist", kContainerWhitelist, 0);
    // The path is given as a file URL so that no part of a name (a colon, a
    // leading protocol word) chooses another protocol.
    const QByteArray url = QByteArray("file:") + QFile::encodeName(localPath);
    const int opened = avformat_open_input(&input.context, url.constData(), nullptr, &options);
    // avformat_open_input leaves the options it did not use in the dictionary, so it is freed
    // whether or not opening succeeded.
    av_dict_free(&options);
    if (opened < 0 || !input.context)
        return result;
    const auto read = [&] {
        const int best = av_find_best_stream(input.context, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
        if (best >= 0) {
            const AVCodecParameters *parameters = input.context->streams[best]->codecpar;
            result.width = qMax(0, parameters->width);
            result.height = qMax(0, parameters->height);
        }
        // The container counts in units of AV_TIME_BASE, a millionth of a second: 2500000 becomes
        // 2.5.
        if (input.context->duration > 0 && input.context->duration != AV_NOPTS_VALUE)
            result.duration = double(input.context->duration) / AV_TIME_BASE;
    };
    read();
    // Containers that keep no index in their header tell length and size
    // only once a few packets were read.
    if ((result.duration <= 0 || result.width <= 0) && avformat_find_stream_info(input.context, nullptr) >= 0)
        read();
    if (result.width <= 0 || result.height <= 0)
        result.width = result.height = 0;
    if (!std::isfinite(result.duration) || result.duration < 0)
        result.duration = 0;
    return result;
}

bool ZVVideoMedia::writeClip(const QString &localPath, double seconds, const QSize &size, const QColor &color)
{
    quietLibrary();
    constexpr int fps = 5;
    // 4:2:0 chroma has half the width and height, so both are made even: 101 becomes 100, and 1
    // becomes 0 and then 2.
    const int width = qMax(2, size.width() & ~1);
    const int height = qMax(2, size.height() & ~1);
    // Rounded to whole frames with at least one: 1.5 seconds is 7.5, so 8 frames and a clip of 1.6
    // seconds.
    const int frames = qMax(1, int(std::lround(seconds * fps)));
    const QByteArray path = QFile::encodeName(localPath);

    AVFormatContext *output = nullptr;
    if (avformat_alloc_output_context2(&output, nullptr, nullptr, path.constData()) < 0 || !output)
        return false;
    const AVCodec *codec = avcodec_find_encoder(AV_CODEC_ID_MPEG4);
    AVCodecContext *encoder = codec ? avcodec_alloc_context3(codec) : nullptr;
    AVFrame *frame = av_frame_alloc();
    AVPacket *packet = av_packet_alloc();
    AVStream *stream = avformat_new_stream(output, nullptr);
    bool ok = encoder && frame && packet && stream;
    bool headerWritten = false;
    if (ok) {
        encoder->width = width;
        encoder->height = height;
        encoder->time_base = AVRational{1, fps};
        encoder->framerate = AVRational{fps, 1};
        encoder->pix_fmt = AV_PIX_FMT_YUV420P;
        encoder->gop_size = fps;
        encoder->bit_rate = 100000;
        // Some containers keep the codec's setup data in their header instead of the packets; the
        // encoder must know before it is opened.
        if (output->oformat->flags & AVFMT_GLOBALHEADER)
            encoder->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
        ok = avcodec_open2(encoder, codec, nullptr) >= 0 &&
             avcodec_parameters_from_context(stream->codecpar, encoder) >= 0;
        stream->time_base = encoder->time_base;
    }
    if (ok && !(output->oformat->flags & AVFMT_NOFILE))
        ok = avio_open(&output->pb, path.constData(), AVIO_FLAG_WRITE) >= 0;
    if (ok)
        ok = headerWritten = avformat_write_header(output, nullptr) >= 0;
    if (ok) {
        frame->format = encoder->pix_fmt;
        frame->width = width;
        frame->height = height;
        ok = av_frame_get_buffer(frame, 0) >= 0;
    }
    // Y'CbCr of the colour (BT.601, limited range).
    const int r = color.red(), g = color.green(), b = color.blue();
    // Pure red (255, 0, 0) gives y 81, cb 90 and cr 239, the fractions being cut off.
    const int y = qBound(16, int(16 + (65.738 * r + 129.057 * g + 25.064 * b) / 256), 235);
    const int cb = qBound(16, int(128 + (-37.945 * r - 74.494 * g + 112.439 * b) / 256), 240);
    const int cr = qBound(16, int(128 + (112.439 * r - 94.154 * g - 18.285 * b) / 256), 240);
    const auto drain = [&]() {
        while (ok) {
            const int received = avcodec_receive_packet(encoder, packet);
            // Neither is a failure: the encoder wants another frame first, or has been flushed to
            // its end.
            if (received == AVERROR(EAGAIN) || received == AVERROR_EOF)
                return;
            if (received < 0) {
                ok = false;
                return;
            }
            // Each packet lasts one frame, so the clip's length is the frames' count.
            if (packet->duration <= 0)
                packet->duration = 1;
            // Writing the header may change the stream's time base. In a 1/90000 base, frame 3 of
            // 1/5 second moves from 3 to 54000.
            av_packet_rescale_ts(packet, encoder->time_base, stream->time_base);
            packet->stream_index = stream->index;
            ok = av_interleaved_write_frame(output, packet) >= 0;
        }
    };
    for (int i = 0; ok && i < frames; ++i) {
        // The encoder may still hold a reference to the last frame's buffer, so a shared one is
        // replaced before it is painted.
        ok = av_frame_make_writable(frame) >= 0;
        for (int row = 0; ok && row < height; ++row)
            memset(frame->data[0] + row * frame->linesize[0], y, size_t(width));
        for (int row = 0; ok && row < height / 2; ++row) {
            memset(frame->data[1] + row * frame->linesize[1], cb, size_t(width / 2));
            memset(frame->data[2] + row * frame->linesize[2], cr, size_t(width / 2));
        }
        frame->pts = i;
        ok = ok && avcodec_send_frame(encoder, frame) >= 0;
        drain();
    }
    if (ok) {
        ok = avcodec_send_frame(encoder, nullptr) >= 0;
        drain();
    }
    // The trailer is valid only after a header, and is written even after a failed frame; ok comes
    // second so the call is not skipped.
    if (headerWritten)
        ok = av_write_trailer(output) >= 0 && ok;
    if (output->pb && !(output->oformat->flags & AVFMT_NOFILE))
        avio_closep(&output->pb);
    av_packet_free(&packet);
    av_frame_free(&frame);
    avcodec_free_context(&encoder);
    avformat_free_context(output);
    if (!ok)
        QFile::remove(localPath);
    return ok;
}
