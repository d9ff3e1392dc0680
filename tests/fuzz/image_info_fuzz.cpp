// SPDX-License-Identifier: GPL-3.0-or-later
// libFuzzer target: any text taken for qemu-img info's or check's JSON, or
// for what QEMU said when it failed, gives an answer or nothing, and every
// message made of it can go to a terminal: no control character but the
// line breaks of QEMU's own lines.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "diskimage/image_inspection.h"

namespace {

void MustBeShowable(const std::string& message)
{
    for (std::size_t i = 0; i < message.size(); ++i) {
        const auto c = static_cast<unsigned char>(message[i]);
        if ((c < 0x20 && c != '\n') || c == 0x7F)
            std::abort();
        if (c == 0xC2 && i + 1 < message.size() && static_cast<unsigned char>(message[i + 1]) >= 0x80 &&
            static_cast<unsigned char>(message[i + 1]) <= 0x9F)
            std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    if (const std::optional<glimmerly::LayerInfo> layer = glimmerly::ReadLayerInfo(text)) {
        if (layer->format.empty())
            std::abort();  // a layer always has its format
        MustBeShowable(glimmerly::LayerRefusal(*layer, "/proc/self/fd/3", "disk.img", layer->format));
        if (layer->backingName) {
            MustBeShowable(glimmerly::BackingNameRefusal("disk.img", *layer->backingName));
            MustBeShowable(
                glimmerly::BackingAccessRefusal("disk.img", *layer->backingName, {0, 0, 0644}, {1, 0, 0600}, 0));
        }
    }
    (void)glimmerly::CompressedClusters(text);
    MustBeShowable(glimmerly::QemuRefusal("disk.img", "qcow2", text));
    MustBeShowable(glimmerly::ShownHelperText(text));
    return 0;
}
