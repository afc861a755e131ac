#pragma once

#include <QString>
#include <memory>
#include <mutex>

class QProcess;

// Plays the sounds scripts ask for (Host.playSound, Host.beep) with the
// system's sound player program (PulseAudio's, PipeWire's or ALSA's, the
// first found), one sound at a time: a new sound or Stop ends the one
// playing. A name that is not a sound file, or a system without a player,
// gives the user-interface beep instead. Any thread: asynchronous and looping
// sounds run on the user-interface thread, a synchronous one on the caller's.
class CSoundPlayer {
public:
    enum class Mode { Async, Sync, Loop };

    static CSoundPlayer& Instance();

    void Play(const QString& sound, Mode mode);
    void Stop();
    void Beep();

    // The player program used, empty when the system has none.
    static QString PlayerProgram();

private:
    void StartOnUiThread(const QString& file, bool loop);
    void StopOnUiThread();

    std::unique_ptr<QProcess> m_process; // user-interface thread only
    bool m_looping = false; // user-interface thread only
};
