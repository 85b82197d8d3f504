#include "Platform/Linux/Media/PulseAudioVolume.hpp"

#include <pulse/context.h>
#include <pulse/error.h>
#include <pulse/introspect.h>
#include <pulse/mainloop.h>
#include <pulse/volume.h>

#include <functional>
#include <string>

#include "CVNKit/Foundation/Environment.hpp"
#include "Platform/Linux/Session/SystemControlsFailure.hpp"

namespace cvn::linux_backend {

namespace {

constexpr pa_volume_t kStep = PA_VOLUME_NORM / 16;

// One connection to the server, driven to completion of each step with a deadline.
class Session {
public:
    Session(const std::optional<std::string>& server, std::chrono::milliseconds timeout)
        : deadline_(std::chrono::steady_clock::now() + timeout),
          loop_(pa_mainloop_new()),
          context_(pa_context_new(pa_mainloop_get_api(loop_), "Corvane")) {
        if (context_)
            connectError_ =
                pa_context_connect(context_, server ? server->c_str() : nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr);
    }
    ~Session() {
        if (context_) {
            pa_context_disconnect(context_);
            pa_context_unref(context_);
        }
        pa_mainloop_free(loop_);
    }
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    Status connect() {
        if (!context_)
            return systemControlsFailure(SystemControlsErrorCode::failed, "The sound client could not be set up.");
        if (connectError_ < 0 || !runUntil([&] { return isFinal(pa_context_get_state(context_)); }) ||
            pa_context_get_state(context_) != PA_CONTEXT_READY) {
            int error = pa_context_errno(context_);
            if (error == PA_ERR_TIMEOUT || !isFinal(pa_context_get_state(context_)))
                return systemControlsFailure(SystemControlsErrorCode::failed,
                                             "The sound server did not answer in time.");
            return systemControlsFailure(SystemControlsErrorCode::unavailable,
                                         std::string("No sound server answers: ") + pa_strerror(error) + ".");
        }
        return {};
    }

    // Runs the operation to its end; false when it failed to start, the connection broke or time ran out.
    bool complete(pa_operation* operation) {
        if (!operation) return false;
        bool done = runUntil([&] { return pa_operation_get_state(operation) != PA_OPERATION_RUNNING; });
        done = done && pa_operation_get_state(operation) == PA_OPERATION_DONE;
        if (!done) pa_operation_cancel(operation);
        pa_operation_unref(operation);
        return done;
    }

    pa_context* context() const { return context_; }
    std::string lastError() const { return pa_strerror(pa_context_errno(context_)); }

private:
    static bool isFinal(pa_context_state_t state) {
        return state == PA_CONTEXT_READY || state == PA_CONTEXT_FAILED || state == PA_CONTEXT_TERMINATED;
    }
    bool runUntil(const std::function<bool()>& condition) {
        while (!condition()) {
            auto left =
                std::chrono::duration_cast<std::chrono::microseconds>(deadline_ - std::chrono::steady_clock::now());
            if (left.count() <= 0) return false;
            if (pa_mainloop_prepare(loop_, static_cast<int>(left.count())) < 0 || pa_mainloop_poll(loop_) < 0 ||
                pa_mainloop_dispatch(loop_) < 0)
                return false;
            if (!isFinal(pa_context_get_state(context_)) || pa_context_get_state(context_) == PA_CONTEXT_READY)
                continue;
            return condition();  // the connection ended: nothing more will come
        }
        return true;
    }

    std::chrono::steady_clock::time_point deadline_;
    pa_mainloop* loop_;
    pa_context* context_;
    int connectError_ = 0;
};

struct SinkState {
    bool found = false;
    std::string name;
    pa_cvolume volume{};
    bool muted = false;
};

}  // namespace

PulseAudioVolume::PulseAudioVolume(std::optional<std::string> server, std::chrono::milliseconds timeout)
    : server_(std::move(server)), timeout_(timeout) {}

std::optional<std::string> PulseAudioVolume::serverFor(const Environment& environment) {
    if (auto server = environment.get("PULSE_SERVER")) return server;
    if (auto runtime = environment.runtimeDir()) return "unix:" + (*runtime / "pulse" / "native").string();
    return std::nullopt;
}

Status PulseAudioVolume::change(Change change) const {
    Session session(server_, timeout_);
    if (Status connected = session.connect(); !connected) return connected;
    pa_context* c = session.context();

    std::string sinkName;
    auto onServer = [](pa_context*, const pa_server_info* info, void* data) {
        if (info && info->default_sink_name) *static_cast<std::string*>(data) = info->default_sink_name;
    };
    if (!session.complete(pa_context_get_server_info(c, onServer, &sinkName)))
        return systemControlsFailure(SystemControlsErrorCode::failed,
                                     "The sound server did not say its default output: " + session.lastError() + ".");
    if (sinkName.empty())
        return systemControlsFailure(SystemControlsErrorCode::unavailable, "The sound server has no output.");

    SinkState sink;
    auto onSink = [](pa_context*, const pa_sink_info* info, int eol, void* data) {
        if (eol || !info) return;
        auto* state = static_cast<SinkState*>(data);
        state->found = true;
        state->name = info->name;
        state->volume = info->volume;
        state->muted = info->mute;
    };
    if (!session.complete(pa_context_get_sink_info_by_name(c, sinkName.c_str(), onSink, &sink)) || !sink.found)
        return systemControlsFailure(SystemControlsErrorCode::unavailable,
                                     "The sound output " + sinkName + " is not there.");

    struct Outcome {
        bool success = true;
    };
    auto onDone = [](pa_context*, int success, void* data) { static_cast<Outcome*>(data)->success &= success != 0; };
    Outcome outcome;
    bool completed = true;
    switch (change) {
        case Change::up:
        case Change::down: {
            pa_cvolume volume = sink.volume;
            // A volume the user raised past full stays where it is: the key never lowers it to full.
            const bool atTop = change == Change::up && pa_cvolume_max(&volume) >= PA_VOLUME_NORM;
            if (change == Change::up) {
                pa_cvolume_inc_clamp(&volume, kStep, PA_VOLUME_NORM);
            } else {
                pa_cvolume_dec(&volume, kStep);
            }
            if (!atTop)
                completed = session.complete(
                    pa_context_set_sink_volume_by_name(c, sink.name.c_str(), &volume, onDone, &outcome));
            if (completed && change == Change::up && sink.muted)
                completed =
                    session.complete(pa_context_set_sink_mute_by_name(c, sink.name.c_str(), 0, onDone, &outcome));
            break;
        }
        case Change::toggleMute:
            completed = session.complete(
                pa_context_set_sink_mute_by_name(c, sink.name.c_str(), sink.muted ? 0 : 1, onDone, &outcome));
            break;
    }
    if (!completed || !outcome.success)
        return systemControlsFailure(SystemControlsErrorCode::failed, "The sound server refused to change " +
                                                                          sink.name + ": " + session.lastError() + ".");
    return {};
}

}  // namespace cvn::linux_backend
