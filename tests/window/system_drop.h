// Drops made as the system hands them to a program: the DROPFILES block in memory of the
// program's own process that GlobalAlloc(GMEM_MOVEABLE) gave, its handle the HDROP, which only
// the program's DragFinish frees. (drop_files.h posts a block of its own making instead, which
// DragFinish cannot free.)
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/window/process.h"

// Drops are made in batches of this many: one thread in the program's process per batch.
constexpr int kSystemDropsPerBatch = 25;

// What makes the drops in one vornak.exe: a few instructions of x86 code, room for a batch's
// handles and the block's bytes, written into it once. A thread started there at the code
// allocates a batch of blocks with GlobalAlloc, copies the bytes into each and keeps their handles.
struct SystemDropMaker {
    HANDLE process = nullptr;
    void* code = nullptr;  // code, the handles, then the block's bytes, in one allocation of the program's
    SIZE_T blockBytes = 0;
};

// Prepares drops naming `paths` (UTF-16, in order), each in a block of `blockBytes` (at least the
// names' size; the rest is zero, as a list of names a shell hands over may be long).
[[nodiscard]] ::testing::AssertionResult PrepareSystemDrops(const VornakProcess& vornak,
                                                            const std::vector<std::wstring>& paths,
                                                            SIZE_T blockBytes, SystemDropMaker* maker);
// Makes a batch of kSystemDropsPerBatch drops in the program's memory and posts them to the main
// window as WM_DROPFILES, one after another.
[[nodiscard]] ::testing::AssertionResult PostSystemDrops(const VornakProcess& vornak, const SystemDropMaker& maker);
// Frees what PrepareSystemDrops wrote.
void ReleaseSystemDrops(SystemDropMaker* maker);
