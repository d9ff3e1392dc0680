// SPDX-License-Identifier: GPL-3.0-or-later
// libjpeg calls these hooks from C and reports errors by longjmp through
// its error manager: no exception may leave a hook, and none of our
// objects with a destructor may be alive in a hook's frame when it calls
// ERREXIT. So each hook does its work in a helper that catches everything
// and answers with a libjpeg message code, then raises that code with
// nothing of ours left on its stack.
#include "import/jpeg_backing_store.h"

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <new>
#include <span>
#include <vector>

#include <jerror.h>
#include <jpeglib.h>

#include "import/test_seams.h"
#include "platform/binary_file.h"
#include "platform/environment.h"

namespace glimmerly {
namespace {

std::atomic<JpegBackingStoreUse> gUse{JpegBackingStoreUse::WhenLarge};

// One whole-image array of blocks: its rows in the file from `offset`,
// `rowsInMem` of them in the window, which holds rows [start, start + rowsInMem).
struct BlockArray {
    JDIMENSION rows = 0;
    JDIMENSION blocksPerRow = 0;
    JDIMENSION rowsInMem = 0;
    std::int64_t offset = 0;
    std::unique_ptr<JBLOCK[]> window;
    std::vector<JBLOCKROW> rowPointers;
    JDIMENSION start = 0;
    bool dirty = false;
    bool realized = false;

    std::size_t rowBytes() const { return std::size_t{blocksPerRow} * sizeof(JBLOCK); }
    std::int64_t bytes() const { return static_cast<std::int64_t>(rows) * static_cast<std::int64_t>(rowBytes()); }
    std::span<std::uint8_t> windowRows(JDIMENSION first, JDIMENSION count)
    {
        return {reinterpret_cast<std::uint8_t*>(window[std::size_t{first - start} * blocksPerRow]),
                std::size_t{count} * rowBytes()};
    }
};

}  // namespace

struct JpegBackingStore::State {
    j_common_ptr cinfo = nullptr;
    std::int64_t inMemory = 0;
    enum class Decision { Undecided, Library, File } decision = Decision::Undecided;
    bool usedFile = false;
    std::int64_t arrayBytes = 0;
    std::string folder;
    std::vector<std::unique_ptr<BlockArray>> arrays;
    std::optional<ScratchFile> file;
    std::optional<IoError> failure;

    // The library's own methods, for everything that is not ours.
    jvirt_barray_ptr (*request)(j_common_ptr, int, boolean, JDIMENSION, JDIMENSION, JDIMENSION) = nullptr;
    void (*realize)(j_common_ptr) = nullptr;
    JBLOCKARRAY (*access)(j_common_ptr, jvirt_barray_ptr, JDIMENSION, JDIMENSION, boolean) = nullptr;
    void (*freePool)(j_common_ptr, int) = nullptr;

    BlockArray* ours(jvirt_barray_ptr ptr) const
    {
        for (const auto& a : arrays)
            if (reinterpret_cast<jvirt_barray_ptr>(a.get()) == ptr)
                return a.get();
        return nullptr;
    }

    void release() noexcept
    {
        arrays.clear();
        file.reset();
        decision = Decision::Undecided;
    }
};

namespace {

using State = JpegBackingStore::State;

State& StateOf(j_common_ptr cinfo) { return *static_cast<State*>(cinfo->client_data); }

// What the coefficient controller asks for, all components together: each
// component's blocks, rounded up to whole MCUs.
std::int64_t WholeImageBytes(j_common_ptr cinfo)
{
    if (cinfo->is_decompressor == FALSE)
        return 0;
    const auto* d = reinterpret_cast<j_decompress_ptr>(cinfo);
    std::int64_t total = 0;
    for (int ci = 0; ci < d->num_components; ++ci) {
        const jpeg_component_info& c = d->comp_info[ci];
        const std::int64_t h = std::max(1, c.h_samp_factor);
        const std::int64_t v = std::max(1, c.v_samp_factor);
        const std::int64_t w = (std::int64_t{c.width_in_blocks} + h - 1) / h * h;
        const std::int64_t r = (std::int64_t{c.height_in_blocks} + v - 1) / v * v;
        total += w * r * static_cast<std::int64_t>(sizeof(JBLOCK));
    }
    return total;
}

bool DecideFile(State& s)
{
    s.arrayBytes = WholeImageBytes(s.cinfo);
    switch (gUse.load()) {
    case JpegBackingStoreUse::Always:
        return true;
    case JpegBackingStoreUse::Never:
        return false;
    case JpegBackingStoreUse::WhenLarge:
        break;
    }
    return s.arrayBytes > s.inMemory;
}

int NewArray(State& s, JDIMENSION blocksPerRow, JDIMENSION rows, JDIMENSION maxAccess, BlockArray** made) noexcept
{
    try {
        auto a = std::make_unique<BlockArray>();
        a->rows = rows;
        a->blocksPerRow = blocksPerRow;
        a->rowsInMem = std::max<JDIMENSION>(1, std::min(maxAccess, rows));
        s.arrays.push_back(std::move(a));
        *made = s.arrays.back().get();
        return 0;
    } catch (...) {
        return JERR_OUT_OF_MEMORY;
    }
}

// Every array starts as zeros, in the window as in the file (a file reads
// as zeros where it was never written), so an array asked to start as
// zeros needs nothing more, and one that is not is no worse for it.
jvirt_barray_ptr RequestBlocks(j_common_ptr cinfo, int pool, boolean preZero, JDIMENSION blocksPerRow, JDIMENSION rows,
                               JDIMENSION maxAccess)
{
    State& s = StateOf(cinfo);
    if (s.decision == State::Decision::Undecided)
        s.decision = DecideFile(s) ? State::Decision::File : State::Decision::Library;
    s.usedFile = s.usedFile || s.decision == State::Decision::File;
    if (s.decision == State::Decision::Library)
        return s.request(cinfo, pool, preZero, blocksPerRow, rows, maxAccess);
    if (pool != JPOOL_IMAGE)
        ERREXIT1(cinfo, JERR_BAD_POOL_ID, pool);
    BlockArray* made = nullptr;
    if (const int code = NewArray(s, blocksPerRow, rows, maxAccess, &made); code != 0)
        ERREXIT1(cinfo, code, 20);
    return reinterpret_cast<jvirt_barray_ptr>(made);
}

int RealizeOurs(State& s) noexcept
{
    try {
        std::int64_t offset = 0;
        for (const auto& a : s.arrays) {
            if (!a->realized) {
                a->window = std::make_unique<JBLOCK[]>(std::size_t{a->rowsInMem} * a->blocksPerRow);
                a->rowPointers.resize(a->rowsInMem);
                for (JDIMENSION i = 0; i < a->rowsInMem; ++i)
                    a->rowPointers[i] = &a->window[std::size_t{i} * a->blocksPerRow];
                a->start = 0;
                a->dirty = false;
                a->offset = offset;
                a->realized = true;
            }
            offset = a->offset + a->bytes();
        }
        if (!s.arrays.empty() && !s.file)
            s.file.emplace(s.folder);
        return 0;
    } catch (const IoError& e) {
        s.failure = e;
        return JERR_TFILE_CREATE;
    } catch (...) {
        return JERR_OUT_OF_MEMORY;
    }
}

void RealizeArrays(j_common_ptr cinfo)
{
    State& s = StateOf(cinfo);
    s.realize(cinfo);
    if (const int code = RealizeOurs(s); code == JERR_TFILE_CREATE)
        ERREXITS(cinfo, code, "");
    else if (code != 0)
        ERREXIT1(cinfo, code, 21);
}

// Moves the window of `a` so that it holds rows [first, first + count):
// forward, it starts at `first`; backward, it ends after the last row
// wanted; it never reaches past the array's end. Rows the old and the new
// window share stay in memory; those that leave are written first if the
// window has been written to, those that come are read.
int MoveWindow(State& s, BlockArray& a, JDIMENSION first, JDIMENSION count) noexcept
{
    const JDIMENSION end = first + count;
    if (!a.realized || count > a.rowsInMem || end > a.rows || end < first)
        return JERR_BAD_VIRTUAL_ACCESS;
    if (first >= a.start && end <= a.start + a.rowsInMem)
        return 0;
    const JDIMENSION n = a.rowsInMem;
    JDIMENSION to = first > a.start ? first : end - std::min(end, n);
    to = std::min(to, a.rows - n);
    const JDIMENSION from = a.start;
    const JDIMENSION keepLo = std::max(from, to);
    const JDIMENSION keepHi = std::min(from + n, to + n);
    const bool overlap = keepLo < keepHi;
    bool writing = false;
    try {
        const auto at = [&](JDIMENSION row) {
            return a.offset + static_cast<std::int64_t>(row) * static_cast<std::int64_t>(a.rowBytes());
        };
        writing = true;
        if (a.dirty) {
            if (!overlap) {
                s.file->writeAt(at(from), a.windowRows(from, n));
            } else if (from < keepLo) {
                s.file->writeAt(at(from), a.windowRows(from, keepLo - from));
            } else if (keepHi < from + n) {
                s.file->writeAt(at(keepHi), a.windowRows(keepHi, from + n - keepHi));
            }
        }
        writing = false;
        if (overlap) {
            std::memmove(a.window[std::size_t{keepLo - to} * a.blocksPerRow],
                         a.window[std::size_t{keepLo - from} * a.blocksPerRow],
                         std::size_t{keepHi - keepLo} * a.rowBytes());
        } else {
            a.dirty = false;
        }
        a.start = to;
        if (!overlap) {
            s.file->readAt(at(to), a.windowRows(to, n));
        } else if (to < keepLo) {
            s.file->readAt(at(to), a.windowRows(to, keepLo - to));
        } else if (keepHi < to + n) {
            s.file->readAt(at(keepHi), a.windowRows(keepHi, to + n - keepHi));
        }
        return 0;
    } catch (const IoError& e) {
        s.failure = e;
        return writing ? JERR_TFILE_WRITE : JERR_TFILE_READ;
    } catch (...) {
        return JERR_TFILE_READ;
    }
}

JBLOCKARRAY AccessBlocks(j_common_ptr cinfo, jvirt_barray_ptr ptr, JDIMENSION first, JDIMENSION count, boolean writable)
{
    State& s = StateOf(cinfo);
    BlockArray* a = s.ours(ptr);
    if (a == nullptr)
        return s.access(cinfo, ptr, first, count, writable);
    if (const int code = MoveWindow(s, *a, first, count); code != 0)
        ERREXIT(cinfo, code);
    if (writable != FALSE)
        a->dirty = true;
    return a->rowPointers.data() + (first - a->start);
}

void FreePool(j_common_ptr cinfo, int pool)
{
    State& s = StateOf(cinfo);
    if (pool == JPOOL_IMAGE)
        s.release();
    s.freePool(cinfo, pool);
}

}  // namespace

void SetJpegBackingStoreUseForTests(JpegBackingStoreUse use) { gUse.store(use); }

JpegBackingStore::JpegBackingStore() : state_(std::make_unique<State>()) {}

JpegBackingStore::~JpegBackingStore() = default;

void JpegBackingStore::install(jpeg_decompress_struct* cinfo, std::int64_t inMemory)
{
    State& s = *state_;
    s.cinfo = reinterpret_cast<j_common_ptr>(cinfo);
    s.inMemory = inMemory;
    s.folder = TemporaryFolder();
    jpeg_memory_mgr* mem = cinfo->mem;
    s.request = mem->request_virt_barray;
    s.realize = mem->realize_virt_arrays;
    s.access = mem->access_virt_barray;
    s.freePool = mem->free_pool;
    cinfo->client_data = &s;
    mem->request_virt_barray = &RequestBlocks;
    mem->realize_virt_arrays = &RealizeArrays;
    mem->access_virt_barray = &AccessBlocks;
    mem->free_pool = &FreePool;
}

bool JpegBackingStore::usedFile() const { return state_->usedFile; }

std::int64_t JpegBackingStore::arrayBytes() const { return state_->arrayBytes; }

const std::string& JpegBackingStore::folder() const { return state_->folder; }

const std::optional<IoError>& JpegBackingStore::failure() const { return state_->failure; }

}  // namespace glimmerly
