#include "tests/window/accessible.h"

// oleacc.h needs the types of windows.h.
#include <oleacc.h>

#include <atomic>
#include <cstdio>
#include <functional>
#include <memory>
#include <mutex>
#include <utility>

#include "tests/window/process_footprint.h"
#include "tests/window/wait.h"
#include "tests/window/watchdog.h"
#include "tests/window/wide_text.h"

namespace {

// A read takes about 1 ms (a call) to 12 ms (a fresh object) under Wine: one that has not come
// back after this long will not.
constexpr DWORD kReadStallMs = 30000;
// COM's threads that answered a fresh object's read end about 1 ms after it under Wine; a thread
// pool's worker that started meanwhile may stay for seconds, and is not waited for past this.
constexpr DWORD kAnsweringThreadsEndMs = 50;

// ---------------------------------------------------------------------------------------------
// The reader thread: one job at a time, each waited for with a bound.

struct Reader {
    HANDLE wake = nullptr;  // auto-reset: a job waits
    HANDLE done = nullptr;  // auto-reset: the job has ended
    // Set only after both events and the thread exist. While it is false RunOnReader gives up at
    // once, as nothing would ever signal done.
    bool running = false;
    bool stuck = false;     // a job outlived its wait and may still run
    std::function<void()> job;
};

// Serves jobs until the process ends; the loop has no exit, so the apartment it enters stays open
// between jobs. The job field belongs to this thread from the wake signal until the done signal,
// and to the caller otherwise.
DWORD WINAPI ReaderThread(void* parameter) {
    auto* reader = static_cast<Reader*>(parameter);
    // Proxies made here may be used from any thread of the apartment, and no window is needed.
    CoInitializeEx(nullptr, COINIT_MULTITHREADED);
    for (;;) {
        WaitForSingleObject(reader->wake, INFINITE);
        reader->job();
        // Dropping the job before signalling releases the records it captured while this thread
        // still owns the field. After the signal the caller may already be storing the next job
        // there.
        reader->job = nullptr;
        SetEvent(reader->done);
    }
}

Reader* MakeReader() {
    auto* made = new Reader;
    made->wake = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    made->done = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    if (made->wake && made->done) {
        if (HANDLE thread = CreateThread(nullptr, 0, ReaderThread, made, 0, nullptr)) {
            CloseHandle(thread);
            made->running = true;
        }
    }
    return made;
}

// One reader thread for each lane of reads that run at once (ReadAccessibleNamesRepeatedly);
// lane 0 also takes every single read. Each is made at its first job and kept for the whole test
// program, unless a read stalls in COM's channel (ReplaceStalledReader).
constexpr int kMaxLanes = 8;

Reader*& ReaderSlot(int lane) {
    static Reader* readers[kMaxLanes] = {};
    if (!readers[lane]) readers[lane] = MakeReader();
    return readers[lane];
}

// A reader whose call does not come back while the program answers is left to that call (it is
// never freed, since the call may yet return into it), and a new one takes the next jobs.
void ReplaceStalledReader(int lane) { ReaderSlot(lane) = MakeReader(); }

// Runs jobs[k] on lane k's reader thread, all at once, and waits at most `timeoutMs` for them.
// What a job fills must outlive a job that outlives the wait: the jobs below fill records they
// share the ownership of. With `progress`, a lane's wait also ends, as stalled (*stalledLane set
// to it), once progress(k) has not changed for `stallMs`; the other lanes are still waited for.
::testing::AssertionResult RunOnReaders(std::vector<std::function<void()>> jobs, DWORD timeoutMs,
                                        const std::function<int(int)>& progress = nullptr, DWORD stallMs = 0,
                                        int* stalledLane = nullptr) {
    const int lanes = static_cast<int>(jobs.size());
    if (lanes < 1 || lanes > kMaxLanes) return ::testing::AssertionFailure() << lanes << " lanes of reads";
    for (int k = 0; k < lanes; ++k) {
        Reader& reader = *ReaderSlot(k);
        if (!reader.running) return ::testing::AssertionFailure() << "a reader thread could not be started";
        if (reader.stuck) {
            if (WaitForSingleObject(reader.done, 0) != WAIT_OBJECT_0) {
                return ::testing::AssertionFailure() << "an earlier accessibility read still waits for vornak.exe";
            }
            reader.stuck = false;
        }
    }
    const WatchedStep step("waiting for accessibility reads on the reader threads", timeoutMs);
    struct Lane {
        Reader* reader;
        bool finished = false;
        int seen = 0;
        DWORD movedAt = 0;
    };
    std::vector<Lane> waiting;
    const DWORD start = GetTickCount();
    for (int k = 0; k < lanes; ++k) {
        Reader* reader = ReaderSlot(k);
        reader->job = std::move(jobs[k]);
        SetEvent(reader->wake);
        waiting.push_back({reader, false, progress ? progress(k) : 0, start});
    }
    bool stalled = false;
    for (;;) {
        HANDLE done[kMaxLanes];
        int lane[kMaxLanes];
        DWORD count = 0;
        for (int k = 0; k < lanes; ++k) {
            if (waiting[k].finished || waiting[k].reader->stuck) continue;
            done[count] = waiting[k].reader->done;
            lane[count] = k;
            ++count;
        }
        if (count == 0) break;
        const DWORD now = GetTickCount();
        const DWORD elapsed = now - start;
        if (elapsed >= timeoutMs) {
            bool allDone = true;
            for (DWORD i = 0; i < count; ++i) {
                if (WaitForSingleObject(done[i], 0) == WAIT_OBJECT_0) continue;
                waiting[lane[i]].reader->stuck = true;
                allDone = false;
            }
            if (!allDone) {
                return ::testing::AssertionFailure() << "vornak.exe did not answer an accessibility read within "
                                                     << Seconds(timeoutMs);
            }
            break;
        }
        if (progress) {
            for (DWORD i = 0; i < count; ++i) {
                Lane& l = waiting[lane[i]];
                const int reached = progress(lane[i]);
                if (reached != l.seen) {
                    l.seen = reached;
                    l.movedAt = now;
                } else if (now - l.movedAt >= stallMs && WaitForSingleObject(done[i], 0) != WAIT_OBJECT_0) {
                    l.reader->stuck = true;
                    stalled = true;
                    if (stalledLane) *stalledLane = lane[i];
                }
            }
        }
        const DWORD wait = progress ? 200 : timeoutMs - elapsed;
        const DWORD woke = MsgWaitForMultipleObjects(count, done, FALSE, wait, QS_ALLINPUT);
        if (woke < WAIT_OBJECT_0 + count) waiting[lane[woke - WAIT_OBJECT_0]].finished = true;
        // Answer what comes to this thread meanwhile: other programs' sends, the events of a
        // WinEvent hook.
        MSG message;
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
    }
    if (stalled) {
        return ::testing::AssertionFailure() << "an accessibility read did not come back within " << Seconds(stallMs);
    }
    return ::testing::AssertionSuccess();
}

// One job on lane 0, waited for with a bound.
::testing::AssertionResult RunOnReader(std::function<void()> job, DWORD timeoutMs) {
    std::vector<std::function<void()>> jobs;
    jobs.push_back(std::move(job));
    return RunOnReaders(std::move(jobs), timeoutMs);
}

// ---------------------------------------------------------------------------------------------
// Reading an object, on the reader thread.

std::string HresultText(HRESULT result) {
    switch (result) {
    case S_OK: return "S_OK";
    case S_FALSE: return "S_FALSE";
    case E_NOTIMPL: return "E_NOTIMPL";
    case E_INVALIDARG: return "E_INVALIDARG";
    case E_FAIL: return "E_FAIL";
    case DISP_E_MEMBERNOTFOUND: return "DISP_E_MEMBERNOTFOUND";
    default: break;
    }
    // Ten characters and the NUL fit: a result outside the list is shown like 0x80070005.
    char text[16];
    std::snprintf(text, sizeof text, "0x%08lX", static_cast<unsigned long>(result));
    return text;
}

// The length comes from the BSTR itself rather than from a search for a NUL. A null BSTR, which is
// a valid empty string, gives an empty text.
std::string TextOf(BSTR text) {
    return text ? Narrow(text, static_cast<int>(SysStringLen(text))) : std::string();
}

// A property read as a BSTR: its text, or the result when it gave none.
template <typename Read>
std::string TextProperty(Read read) {
    BSTR text = nullptr;
    const HRESULT result = read(&text);
    // Quotes keep a text apart from a result: an empty string shows as a pair of quotes, while
    // S_OK with a null pointer shows as S_OK and S_FALSE as S_FALSE.
    std::string shown = result == S_OK && text ? "\"" + TextOf(text) + "\"" : HresultText(result);
    SysFreeString(text);
    return shown;
}

// Takes over the contents of the variant and clears it on both paths, which frees a string or
// releases an object it holds. The caller must therefore have initialised it, and must take what
// it needs from it beforehand.
std::string VariantProperty(HRESULT result, VARIANT* value) {
    if (result != S_OK) {
        VariantClear(value);
        return HresultText(result);
    }
    std::string shown;
    switch (value->vt) {
    case VT_EMPTY: shown = "empty"; break;
    case VT_I4: shown = std::to_string(value->lVal); break;
    case VT_BSTR: shown = "\"" + TextOf(value->bstrVal) + "\""; break;
    case VT_DISPATCH: shown = "an object"; break;
    default: shown = "a variant of type " + std::to_string(value->vt); break;
    }
    VariantClear(value);
    return shown;
}

// Wraps a child id as the VT_I4 variant that IAccessible methods expect. It owns no memory, so
// callers need not clear it.
VARIANT Child(LONG id) {
    VARIANT child;
    VariantInit(&child);
    child.vt = VT_I4;
    child.lVal = id;
    return child;
}

// Outcome of one name read. Success is judged by failedStep and not by result, since a success
// code that came without an object is a failure too.
struct NameRead {
    HRESULT result = E_FAIL;
    std::string failedStep;  // empty when the name was read
    std::string name;
};

void ReadName(IAccessible* object, VARIANT child, NameRead* read) {
    BSTR name = nullptr;
    read->result = object->get_accName(child, &name);
    // S_FALSE is no failure here: a control without a name reads successfully as an empty string.
    if (FAILED(read->result)) {
        read->failedStep = "get_accName";
    } else {
        read->failedStep.clear();
        read->name = TextOf(name);
    }
    SysFreeString(name);
}

// Gets a fresh client object, reads its name and releases it, so each call costs a whole query to
// the window. The steps after a failed query are skipped and failedStep names it.
void ReadClientName(HWND control, NameRead* read) {
    IAccessible* object = nullptr;
    read->result = AccessibleObjectFromWindow(control, static_cast<DWORD>(OBJID_CLIENT), IID_IAccessible,
                                              reinterpret_cast<void**>(&object));
    if (FAILED(read->result) || !object) {
        read->failedStep = "AccessibleObjectFromWindow";
        return;
    }
    ReadName(object, Child(CHILDID_SELF), read);
    object->Release();
}

::testing::AssertionResult NameReadResult(const NameRead& read, std::string* name) {
    if (!read.failedStep.empty()) {
        return ::testing::AssertionFailure() << read.failedStep << " failed with " << HresultText(read.result);
    }
    *name = read.name;
    return ::testing::AssertionSuccess();
}

// Asks for the properties one after another; one that fails leaves its result code as text and
// does not stop the rest, so two objects can be compared even in how they fail.
void ReadProperties(IAccessible* object, AccessibleProperties* properties) {
    const VARIANT self = Child(CHILDID_SELF);
    VARIANT value;
    VariantInit(&value);
    properties->role = VariantProperty(object->get_accRole(self, &value), &value);
    VariantInit(&value);
    HRESULT result = object->get_accState(self, &value);
    // The bits are taken before VariantProperty clears the variant. They are 0 when the state gave
    // an error or was not a number.
    properties->stateBits = result == S_OK && value.vt == VT_I4 ? value.lVal : 0;
    properties->state = VariantProperty(result, &value);

    properties->value = TextProperty([&](BSTR* text) { return object->get_accValue(self, text); });
    properties->description = TextProperty([&](BSTR* text) { return object->get_accDescription(self, text); });
    properties->help = TextProperty([&](BSTR* text) { return object->get_accHelp(self, text); });
    properties->keyboardShortcut =
        TextProperty([&](BSTR* text) { return object->get_accKeyboardShortcut(self, text); });
    properties->defaultAction = TextProperty([&](BSTR* text) { return object->get_accDefaultAction(self, text); });

    LONG left = 0, top = 0, width = 0, height = 0;
    result = object->accLocation(&left, &top, &width, &height, self);
    // Position, then size: left 10, top 20, width 75 and height 23 give "10,20 75x23".
    properties->location = result == S_OK ? std::to_string(left) + "," + std::to_string(top) + " " +
                                                std::to_string(width) + "x" + std::to_string(height)
                                          : HresultText(result);
    LONG children = 0;
    result = object->get_accChildCount(&children);
    properties->childCount = result == S_OK ? std::to_string(children) : HresultText(result);
}

struct PropertiesRead {
    HRESULT result = E_FAIL;
    AccessibleProperties properties;
};

::testing::AssertionResult ReadPropertiesOf(HWND control, bool standardHere, AccessibleProperties* properties) {
    // The job holds its own share of the record, so one that overruns its wait still writes to
    // live memory after this function has returned.
    auto read = std::make_shared<PropertiesRead>();
    const auto ran = RunOnReader([read, control, standardHere] {
        IAccessible* object = nullptr;
        const DWORD client = static_cast<DWORD>(OBJID_CLIENT);
        read->result = standardHere ? CreateStdAccessibleObject(control, OBJID_CLIENT, IID_IAccessible,
                                                                 reinterpret_cast<void**>(&object))
                                    : AccessibleObjectFromWindow(control, client, IID_IAccessible,
                                                                 reinterpret_cast<void**>(&object));
        if (FAILED(read->result) || !object) return;
        ReadProperties(object, &read->properties);
        object->Release();
    }, kAccessibleReadTimeoutMs);
    // After a time-out the job may still be writing to the record, so it must not be read here.
    if (!ran) return ran;
    if (FAILED(read->result)) {
        return ::testing::AssertionFailure()
               << (standardHere ? "CreateStdAccessibleObject" : "AccessibleObjectFromWindow") << " failed with "
               << HresultText(read->result);
    }
    *properties = read->properties;
    return ::testing::AssertionSuccess();
}

// A fresh object's read, and then a wait, within kAnsweringThreadsEndMs, for the threads that
// started meanwhile in the process that answered it (COM's, which answered the calls) to end.
// So each read of many starts once the one before is over in the answering process too, as a
// screen reader's reads of events apart are, and does not lay COM's threads over the last read's.
// Under Wine that matters to the guards' memory figures: Wine keeps the block of every thread a
// process has had for its next threads (the TEB and a signal stack, 64 KiB), and a thread that
// Wine interrupts with a signal leaves 16 KiB of its block's signal stack in memory for good. The
// more of COM's threads are laid over one another, the more blocks take turns, and under a busy
// machine's load each one that is interrupted once adds 16 KiB to the answering process.
void ReadFreshAndLetItsThreadsEnd(HWND control, HANDLE process, NameRead* read) {
    ProcessThreads before;
    const bool listed = process && ListThreads(process, &before);
    ReadClientName(control, read);
    ProcessThreads after;
    if (listed && ListThreads(process, &after)) WaitForNewThreadsToEnd(before, after, kAnsweringThreadsEndMs);
}

}  // namespace

::testing::AssertionResult ReadAccessibleName(HWND control, std::string* name) {
    auto read = std::make_shared<NameRead>();
    const auto ran = RunOnReader([read, control] { ReadClientName(control, read.get()); }, kAccessibleReadTimeoutMs);
    if (!ran) return ran;
    return NameReadResult(*read, name);
}

::testing::AssertionResult ReadAccessibleNameOfEvent(HWND window, LONG objectId, LONG childId, std::string* name) {
    auto read = std::make_shared<NameRead>();
    const auto ran = RunOnReader([read, window, objectId, childId] {
        IAccessible* object = nullptr;
        VARIANT child;
        VariantInit(&child);
        // Gives back an object together with the child id to ask it about, which need not be
        // CHILDID_SELF; the name is therefore read with the child returned here.
        read->result = AccessibleObjectFromEvent(window, static_cast<DWORD>(objectId), static_cast<DWORD>(childId),
                                                 &object, &child);
        if (FAILED(read->result) || !object) {
            read->failedStep = "AccessibleObjectFromEvent";
            return;
        }
        ReadName(object, child, read.get());
        VariantClear(&child);
        object->Release();
    }, kAccessibleReadTimeoutMs);
    if (!ran) return ran;
    return NameReadResult(*read, name);
}

::testing::AssertionResult ReadAccessibleNamesRepeatedly(const std::vector<HWND>& controls, int reads,
                                                         ObjectPerRead objects, std::vector<std::string>* names,
                                                         DWORD timeoutMs, int lanes, AnsweringThreads answering) {
    if (controls.empty()) return ::testing::AssertionFailure() << "no controls to read";
    if (lanes < 1 || lanes > kMaxLanes) return ::testing::AssertionFailure() << lanes << " lanes of reads";
    // What the jobs share; a job whose generation is no longer the run's (it was left to a call
    // that did not come back) writes nothing more.
    struct Run {
        std::mutex lock;
        int generation = 0;
        std::atomic<bool> failing{false};
        std::vector<std::atomic<int>> next;  // by lane: the first read it has not done
        std::vector<HWND> controls;
        std::vector<std::string> names;
        std::vector<int> lastRead;  // by control: the read its name came from
        NameRead failed;
        std::size_t failedControl = 0;
        std::vector<HANDLE> processes;  // by control: the process that answers its reads
        explicit Run(int lanes) : next(static_cast<std::size_t>(lanes)) {}
        ~Run() {
            for (HANDLE process : processes) {
                if (process) CloseHandle(process);
            }
        }
    };
    auto run = std::make_shared<Run>(lanes);
    run->controls = controls;
    run->names.resize(controls.size());
    run->lastRead.assign(controls.size(), -1);
    for (HWND control : controls) {
        DWORD processId = 0;
        if (answering == AnsweringThreads::WaitForTheirEnd) GetWindowThreadProcessId(control, &processId);
        run->processes.push_back(processId ? OpenProcess(SYNCHRONIZE | PROCESS_QUERY_INFORMATION, FALSE, processId)
                                           : nullptr);
    }
    for (int k = 0; k < lanes; ++k) run->next[static_cast<std::size_t>(k)] = k;
    // Lane k does reads k, k + lanes, k + 2 lanes, ..., read i of control i % controls.size(),
    // each lane with objects of its own.
    const auto job = [run, reads, objects, lanes](int generation, int lane) {
        const std::size_t count = run->controls.size();
        const auto current = [&] { return run->generation == generation; };
        const int first = run->next[static_cast<std::size_t>(lane)];
        std::vector<IAccessible*> kept(count, nullptr);
        bool failed = false;
        auto fail = [&](std::size_t c, const NameRead& read) {
            std::lock_guard<std::mutex> held(run->lock);
            if (current() && !run->failing) {
                run->failed = read;
                run->failedControl = c;
                run->failing = true;
            }
            failed = true;
        };
        // The controls this lane reads, each once: their reads repeat after count lanes.
        for (int i = first; objects == ObjectPerRead::Kept && i < reads && i < first + static_cast<int>(count) * lanes &&
                            !failed;
             i += lanes) {
            const std::size_t c = static_cast<std::size_t>(i) % count;
            if (kept[c]) continue;
            NameRead got;
            got.result = AccessibleObjectFromWindow(run->controls[c], static_cast<DWORD>(OBJID_CLIENT), IID_IAccessible,
                                                    reinterpret_cast<void**>(&kept[c]));
            if (FAILED(got.result) || !kept[c]) {
                got.failedStep = "AccessibleObjectFromWindow";
                fail(c, got);
            }
        }
        for (int i = first; i < reads && !failed && !run->failing; i += lanes) {
            const std::size_t c = static_cast<std::size_t>(i) % count;
            NameRead read;
            if (objects == ObjectPerRead::Kept) {
                ReadName(kept[c], Child(CHILDID_SELF), &read);
            } else {
                ReadFreshAndLetItsThreadsEnd(run->controls[c], run->processes[c], &read);
            }
            if (!read.failedStep.empty()) {
                fail(c, read);
                break;
            }
            std::lock_guard<std::mutex> held(run->lock);
            if (!current()) break;
            if (i > run->lastRead[c]) {
                run->names[c] = read.name;
                run->lastRead[c] = i;
            }
            run->next[static_cast<std::size_t>(lane)] = i + lanes;
        }
        for (IAccessible* object : kept) {
            if (object) object->Release();
        }
    };
    const auto done = [run, lanes] {
        int reached = 0;
        for (int k = 0; k < lanes; ++k) reached += run->next[static_cast<std::size_t>(k)] - k;
        return reached / lanes;
    };
    // Under Wine a call between processes was seen, once in a few runs of tens of thousands of
    // reads, never to come back while the program went on answering. Such a read is not the
    // program's: once, its lane goes on from there on a new reader thread, and that is printed.
    // A program that does not answer, or a second such read, fails.
    bool retried = false;
    for (;;) {
        int generation = 0;
        {
            std::lock_guard<std::mutex> held(run->lock);
            generation = ++run->generation;
        }
        std::vector<std::function<void()>> jobs;
        for (int k = 0; k < lanes; ++k) jobs.push_back([job, generation, k] { job(generation, k); });
        int stalledLane = -1;
        const auto ran = RunOnReaders(std::move(jobs), timeoutMs,
                                      [run](int lane) { return run->next[static_cast<std::size_t>(lane)].load(); },
                                      kReadStallMs, &stalledLane);
        if (ran) break;
        const int stalledRead = stalledLane >= 0 ? run->next[static_cast<std::size_t>(stalledLane)].load() : done();
        // Whether the program's thread itself is held, or only the call on its way through COM.
        DWORD_PTR answer = 0;
        const bool answers = SendMessageTimeoutW(GetAncestor(controls[0], GA_ROOT), WM_NULL, 0, 0, SMTO_ABORTIFHUNG,
                                                 kDefaultWaitMs, &answer) != 0;
        if (stalledLane < 0 || !answers || retried) {
            return ::testing::AssertionFailure()
                   << ran.message() << " (read " << stalledRead + 1 << " of " << reads << ")"
                   << (answers ? "; the program's window still answers messages" : "; the program's window does not answer messages either")
                   << (retried ? ", and an earlier read had stalled so too" : "");
        }
        std::printf("accessible names: read %d of %d did not come back within %s while the program's window answered "
                    "messages; the reads go on from there on a new reader thread\n",
                    stalledRead + 1, reads, Seconds(kReadStallMs).c_str());
        std::fflush(stdout);
        ReplaceStalledReader(stalledLane);
        retried = true;
    }
    std::lock_guard<std::mutex> held(run->lock);
    if (!run->failed.failedStep.empty()) {
        return ::testing::AssertionFailure() << "reading control " << GetDlgCtrlID(controls[run->failedControl])
                                             << ": " << run->failed.failedStep << " failed with "
                                             << HresultText(run->failed.result);
    }
    *names = run->names;
    return ::testing::AssertionSuccess();
}

// Joins the texts in a fixed order so that two objects can be compared as one string. stateBits is
// left out, as the state text already shows a numeric state.
std::string Describe(const AccessibleProperties& p) {
    return "role " + p.role + ", state " + p.state + ", value " + p.value + ", description " + p.description +
           ", help " + p.help + ", keyboard shortcut " + p.keyboardShortcut + ", default action " + p.defaultAction +
           ", location " + p.location + ", children " + p.childCount;
}

::testing::AssertionResult ReadAccessibleProperties(HWND control, AccessibleProperties* properties) {
    return ReadPropertiesOf(control, false, properties);
}

::testing::AssertionResult ReadStandardAccessibleProperties(HWND control, AccessibleProperties* properties) {
    return ReadPropertiesOf(control, true, properties);
}
