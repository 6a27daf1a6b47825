// What a screen reader reads of the program's controls, taken as a screen reader takes it:
// across processes through oleacc (AccessibleObjectFromWindow, AccessibleObjectFromEvent), then
// the object's properties. Neither oleacc's send of WM_GETOBJECT nor a COM call into the program
// has a time-out, so every read runs on a reader thread of its own (in the multithreaded COM
// apartment) and is waited for with a bound, this thread answering its messages meanwhile: a
// program that stops answering fails the read instead of stalling the test.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/window/controls.h"

// A read takes longer than this only when the program hangs.
constexpr DWORD kAccessibleReadTimeoutMs = kSendTimeoutMs;

// The name of the control's client object (OBJID_CLIENT, CHILDID_SELF); empty when it has none.
[[nodiscard]] ::testing::AssertionResult ReadAccessibleName(HWND control, std::string* name);

// The name of the object an accessibility event tells of, as a focus hook reads it.
[[nodiscard]] ::testing::AssertionResult ReadAccessibleNameOfEvent(HWND window, LONG objectId, LONG childId,
                                                                   std::string* name);

// How a run of many reads takes its objects: a fresh one for every read, as a screen reader
// takes one for each event it hears, or one for each control, kept through all the reads.
enum class ObjectPerRead { Fresh, Kept };

// Whether each fresh read of many waits, within a bound, for the threads that started meanwhile
// in the process that answered it to end: for objects another process hands out, which COM
// answers there on threads of its own (see ReadFreshAndLetItsThreadsEnd in accessible.cpp).
// Standard objects the reader makes itself start none, and their reads need not look.
enum class AnsweringThreads { WaitForTheirEnd, NoneStarted };

// Reads the client objects' names of `controls` in turn, `reads` reads in all (read i is of
// control i % controls.size()), in one go on `lanes` reader threads at once, as several readers
// would: lane k does reads k, k + lanes, ..., with objects of its own. *names gets what the last
// read of each control gave. For the cost and leak figures of many reads. Fails at the first
// read that fails.
[[nodiscard]] ::testing::AssertionResult ReadAccessibleNamesRepeatedly(
    const std::vector<HWND>& controls, int reads, ObjectPerRead objects, std::vector<std::string>* names,
    DWORD timeoutMs, int lanes = 1, AnsweringThreads answering = AnsweringThreads::WaitForTheirEnd);

// Every property of a client object (CHILDID_SELF) but its name, each as the text of its value or
// of the error it gave ("E_NOTIMPL"), the state also as its bits.
struct AccessibleProperties {
    std::string role, value, description, help, keyboardShortcut, defaultAction, location, childCount, state;
    LONG stateBits = 0;
};
std::string Describe(const AccessibleProperties& properties);

// The properties of the control's client object as the program hands it out.
[[nodiscard]] ::testing::AssertionResult ReadAccessibleProperties(HWND control, AccessibleProperties* properties);
// The properties of the standard client object oleacc makes for the control in this process,
// which the program has no hand in: what the control gives when nothing changes it.
[[nodiscard]] ::testing::AssertionResult ReadStandardAccessibleProperties(HWND control,
                                                                          AccessibleProperties* properties);
