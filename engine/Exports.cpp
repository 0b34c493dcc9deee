// The exports: the thirteen every host binds, and DiscGrab_SetParallelEncoders. Each
// checks that its handle names a live ripper object and turns every exception into
// its failure result: nothing is thrown to the caller.
#include <mutex>
#include <new>
#include <unordered_set>

#include "engine/DiscGrab.h"
#include "engine/TDiscGrab.h"

using qm::engine::TDiscGrab;

namespace {

constexpr DG_BOOL kTrue = -1;
constexpr DG_BOOL kFalse = 0;

// The live objects, so that a stale or foreign handle fails instead of being used.
std::mutex g_mutex;
// A function-local static is built on first use, so the set exists before any export touches it.
std::unordered_set<TDiscGrab*>& LiveObjects() {
  static std::unordered_set<TDiscGrab*> objects;
  return objects;
}

// Returns nullptr for any handle that DiscGrab_Create did not return, or that was already freed; a
// null handle is never in the set.
TDiscGrab* Lookup(TDiscGrabHandle handle) {
  std::lock_guard lock(g_mutex);
  const auto it = LiveObjects().find(static_cast<TDiscGrab*>(handle));
  return it == LiveObjects().end() ? nullptr : *it;
}

// Runs `action` on the object behind `handle`: kTrue when it returns true.
template <typename Action>
DG_BOOL WithObject(TDiscGrabHandle handle, Action&& action) {
  // The try covers the action too. An exception from a rip becomes kFalse: for example
  // std::out_of_range from TrackFileNames.at for a track without a name, or the nested-rip error
  // below.
  try {
    TDiscGrab* object = Lookup(handle);
    // The action runs only on a live object.
    return object != nullptr && action(*object) ? kTrue : kFalse;
  } catch (...) {
    return kFalse;
  }
}

// A null pointer gives an empty string; otherwise the text up to its NUL is copied.
std::u16string Copy(const char16_t* text) { return text == nullptr ? std::u16string() : text; }

// Rips run one at a time per object; a second rip or a free from inside a rip fails.
thread_local std::unordered_set<TDiscGrab*> t_ripping;

// A scoped mark that this thread is ripping the object. A second Ripp or RippTrack from a callback
// inside the rip throws here, so the outer rip goes on while the inner call returns kFalse. The
// destructor clears the mark even when the rip throws.
class RipInProgress {
 public:
  explicit RipInProgress(TDiscGrab& object) : object_(&object) {
    if (!t_ripping.insert(object_).second) throw std::logic_error("a rip already runs");
  }
  ~RipInProgress() { t_ripping.erase(object_); }
  RipInProgress(const RipInProgress&) = delete;
  RipInProgress& operator=(const RipInProgress&) = delete;

 private:
  TDiscGrab* object_;
};

}  // namespace

// Any exception, such as a failed allocation, gives a null handle.
DG_EXPORT TDiscGrabHandle DG_STDCALL DiscGrab_Create() {
  try {
    auto* object = new TDiscGrab;
    std::lock_guard lock(g_mutex);
    LiveObjects().insert(object);
    return object;
  } catch (...) {
    return nullptr;
  }
}

DG_EXPORT DG_BOOL DG_STDCALL DiscGrab_Free(TDiscGrabHandle handle) {
  try {
    auto* object = static_cast<TDiscGrab*>(handle);
    // A free from a callback inside this thread's rip of the object fails.
    if (t_ripping.count(object) > 0) return kFalse;
    std::lock_guard lock(g_mutex);
    // A handle that is not live erases nothing, so a second free returns kFalse instead of
    // deleting again.
    if (LiveObjects().erase(object) == 0) return kFalse;
    delete object;
    return kTrue;
  } catch (...) {
    return kFalse;
  }
}

DG_EXPORT DG_BOOL DG_STDCALL DiscGrab_Ripp(TDiscGrabHandle handle) {
  return WithObject(handle, [](TDiscGrab& object) {
    // The rip reports kTrue whenever RippCD returns; its failures are left in LastError.
    RipInProgress guard(object);
    object.RippCD();
    return true;
  });
}

DG_EXPORT DG_BOOL DG_STDCALL DiscGrab_StopRipp(TDiscGrabHandle handle) {
  return WithObject(handle, [](TDiscGrab& object) {
    // The rip loops test this flag between blocks; since callbacks run on the ripping thread, a
    // progress callback can stop the rip.
    object.StopRipp = true;
    object.LastError = 0;
    return true;
  });
}

DG_EXPORT int32_t DG_STDCALL DiscGrab_GetLastError(TDiscGrabHandle handle) {
  try {
    const TDiscGrab* object = Lookup(handle);
    // -1 marks a dead handle, apart from the error codes 0 to 4.
    return object == nullptr ? -1 : object->LastError;
  } catch (...) {
    return -1;
  }
}

DG_EXPORT DG_BOOL DG_STDCALL DiscGrab_SetProgressCallback(TDiscGrabHandle handle,
                                                          t_OnProgress callback) {
  return WithObject(handle, [callback](TDiscGrab& object) {
    object.OnProgress = callback;
    return true;
  });
}

DG_EXPORT DG_BOOL DG_STDCALL DiscGrab_SetWMAEncCallback(TDiscGrabHandle handle,
                                                        t_WMAEncBefore callback) {
  return WithObject(handle, [callback](TDiscGrab& object) {
    object.WMAEncBefore = callback;
    return true;
  });
}

DG_EXPORT DG_BOOL DG_STDCALL DiscGrab_SetGetChannelCallback(TDiscGrabHandle handle,
                                                            t_GetChannel callback) {
  return WithObject(handle, [callback](TDiscGrab& object) {
    object.GetChannelCallback = callback;
    return true;
  });
}

DG_EXPORT DG_BOOL DG_STDCALL DiscGrab_SetParams(TDiscGrabHandle handle, TDiscGrabParams params) {
  // Both strings are copied into the object, and nonzero flags become true.
  return WithObject(handle, [&params](TDiscGrab& object) {
    object.Drive = params.Drive;
    object.AlbumMode = params.AlbumMode != 0;
    object.FileName = Copy(params.FileName);
    object.EncFormat = params.EncFormat;
    object.EncCmdLine = Copy(params.EncCmdLine);
    object.EncoderPriority = params.EncoderPriority;
    object.Resample = params.Resample != 0;
    object.ResampleFreq = params.ResampleFreq;
    object.ResampleChannels = params.ResampleChannels;
    object.ResampleFlags = params.ResampleFlags;
    object.WMAEncFlags = params.WMAEncFlags;
    object.WMAQuality = params.WMAQuality;
    return true;
  });
}

DG_EXPORT DG_BOOL DG_STDCALL DiscGrab_GetParams(TDiscGrabHandle handle, TDiscGrabParams* params) {
  return WithObject(handle, [params](TDiscGrab& object) {
    // A null record pointer fails with kFalse.
    if (params == nullptr) return false;
    *params = {};
    params->Drive = object.Drive;
    params->AlbumMode = object.AlbumMode ? kTrue : kFalse;
    // Both pointers point into the object's own strings. They stay valid until SetParams replaces
    // those strings or the object is freed.
    params->FileName = object.FileName.c_str();  // never null: "" for an empty name
    params->EncFormat = object.EncFormat;
    params->EncCmdLine = object.EncCmdLine.c_str();
    params->EncoderPriority = object.EncoderPriority;
    params->Resample = object.Resample ? kTrue : kFalse;
    params->ResampleFreq = object.ResampleFreq;
    params->ResampleChannels = object.ResampleChannels;
    params->ResampleFlags = object.ResampleFlags;
    params->WMAEncFlags = object.WMAEncFlags;
    params->WMAQuality = object.WMAQuality;
    return true;
  });
}

DG_EXPORT DG_BOOL DG_STDCALL DiscGrab_ClearTracks(TDiscGrabHandle handle) {
  return WithObject(handle, [](TDiscGrab& object) {
    // RippTracks takes the name at index i for track i, in the order AddTracks added them.
    object.TrackFileNames.clear();
    return true;
  });
}

DG_EXPORT DG_BOOL DG_STDCALL DiscGrab_AddTracks(TDiscGrabHandle handle, const char16_t* fileName) {
  return WithObject(handle, [fileName](TDiscGrab& object) {
    // A null name is stored as an empty string.
    object.TrackFileNames.push_back(Copy(fileName));
    return true;
  });
}

DG_EXPORT DG_BOOL DG_STDCALL DiscGrab_RippTrack(TDiscGrabHandle handle, int32_t track,
                                                const char16_t* fileName) {
  return WithObject(handle, [track, fileName](TDiscGrab& object) {
    RipInProgress guard(object);
    // The result is whether the track was opened.
    return object.RippOneTrack(track, Copy(fileName));
  });
}

DG_EXPORT DG_BOOL DG_STDCALL DiscGrab_SetParallelEncoders(TDiscGrabHandle handle, uint32_t count) {
  return WithObject(handle, [count](TDiscGrab& object) {
    // Stored as given; the next rip's EncoderCount turns 0 into the core count and caps any value
    // at 64.
    object.ParallelEncoders = count;
    return true;
  });
}
