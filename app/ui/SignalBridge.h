#pragma once
// TSignalBridge: SIGTERM, SIGINT and SIGHUP (the terminal the program was started from closed)
// become an event on the Qt loop (a self-pipe: the handler only writes one byte), so the program
// ends orderly through the window's close request instead of dying in the middle of a run or a
// save. A signal the program was started with ignored (nohup) stays ignored. One bridge per
// program.
// Threading: made on the UI thread; OnSignal runs there.

#include <QObject>
#include <QSocketNotifier>

#include <functional>
#include <memory>

namespace kv {

class TSignalBridge : public QObject {
public:
    TSignalBridge();
    ~TSignalBridge() override;

    std::function<void(int signal)> OnSignal;

private:
    void Drain();

    int FPipe[2] = {-1, -1};
    std::unique_ptr<QSocketNotifier> FNotifier;
};

// Closes every modal box and dialog on the screen, the top one first: boxes stacked at start
// each run a loop of their own, and one signal must end them all. A box that refuses to close
// stays.
void CloseModalWidgets();

}  // namespace kv
