// Bounded waits, the only way the tests synchronise with vornak.exe. Every wait returns a
// ::testing::AssertionResult that says what it waited for and for how long, so a test checks it
// with EXPECT_TRUE or ASSERT_TRUE and may stream more context after it. A wait that finds a
// window hands it out through a pointer, which may be null when the caller needs no window.
#pragma once

#include <windows.h>

#include <functional>
#include <string>

#include <gtest/gtest.h>

constexpr DWORD kDefaultWaitMs = 10000;

// A time for failure messages: "10 s", "1.5 s".
std::string Seconds(DWORD ms);

// Polls `condition` until it holds or `timeoutMs` passes. While it waits it answers what other
// programs send to this thread's windows (the clipboard owner).
[[nodiscard]] ::testing::AssertionResult WaitUntil(const std::function<bool()>& condition,
                                                   DWORD timeoutMs = kDefaultWaitMs);

// Waits until vornak.exe has handled every message posted to it before this call, or until one
// of them has opened a modal window whose loop runs (the window may not be shown yet).
[[nodiscard]] ::testing::AssertionResult WaitForPostedWork(HWND mainWindow, DWORD timeoutMs = kDefaultWaitMs);
