// Media playback (see ui_media.h) on QMediaPlayer with an audio output, reached through the table
// of ui_media_procs.h. Loading is asynchronous
// in the toolkit; OpenMedia runs a local loop until the player knows whether the file is usable.
#include <QAudioOutput>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QTimer>
#include <QMediaPlayer>
#include <QUrl>

#include <memory>

#include "platform/ui/ui_context.h"
#include "platform/ui/ui_private.h"
#include "platform/ui/media/ui_media.h"
#include "platform/ui/media/ui_media_procs.h"

namespace Ui {

using namespace Detail;

namespace {

struct Player {
  std::unique_ptr<QFile> file;  // the player's source: outlives the player
  std::unique_ptr<QMediaPlayer> player;
  std::unique_ptr<QAudioOutput> output;
};

std::unordered_map<int, Player>& Players() {
  static auto* m = new std::unordered_map<int, Player>;
  return *m;
}
int g_nextMedia = 1 << 20;
QString g_lastError;

QMediaPlayer* Find(int media) {
  auto it = Players().find(media);
  return it == Players().end() ? nullptr : it->second.player.get();
}

// Runs a local loop until done() holds, a signal of the player may have changed it, or the time
// is up (the loop sleeps between signals; it does not spin).
template <class Done>
bool WaitFor(QMediaPlayer& p, int timeoutMs, Done done) {
  if (done()) return true;
  QEventLoop loop;
  QTimer timer;
  timer.setSingleShot(true);
  QObject::connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
  QObject::connect(&p, &QMediaPlayer::mediaStatusChanged, &loop, &QEventLoop::quit);
  QObject::connect(&p, &QMediaPlayer::errorOccurred, &loop, &QEventLoop::quit);
  QObject::connect(&p, &QMediaPlayer::durationChanged, &loop, &QEventLoop::quit);
  QElapsedTimer clock;
  clock.start();
  while (!done()) {
    const qint64 left = timeoutMs - clock.elapsed();
    if (left <= 0) return false;
    timer.start(static_cast<int>(left));
    loop.exec();
  }
  return true;
}

// Waits until the player has decided about its source; true when it is playable.
bool WaitLoaded(QMediaPlayer& p, int timeoutMs) {
  bool failed = false;
  WaitFor(p, timeoutMs, [&p, &failed] {
    const QMediaPlayer::MediaStatus s = p.mediaStatus();
    failed = s == QMediaPlayer::InvalidMedia || p.error() != QMediaPlayer::NoError;
    return failed || s == QMediaPlayer::LoadedMedia || s == QMediaPlayer::BufferedMedia;
  });
  const QMediaPlayer::MediaStatus s = p.mediaStatus();
  return !failed && (s == QMediaPlayer::LoadedMedia || s == QMediaPlayer::BufferedMedia);
}

Player Load(const std::u16string& path, int timeoutMs) {
  Player pl;
  const QString file = ToQ(path);
  if (!QFileInfo(file).isFile()) {
    g_lastError = QStringLiteral("The media file \"%1\" does not exist.").arg(file);
    return pl;
  }
  pl.file = std::make_unique<QFile>(file);
  if (!pl.file->open(QIODevice::ReadOnly)) {
    g_lastError = QStringLiteral("The media file \"%1\" could not be read: %2").arg(file, pl.file->errorString());
    pl.file.reset();
    return pl;
  }
  pl.player = std::make_unique<QMediaPlayer>();
  pl.output = std::make_unique<QAudioOutput>();
  pl.player->setAudioOutput(pl.output.get());
  // Read through the device, the toolkit's GStreamer backend takes the file's bytes on this
  // thread's loop: nothing reaches the demuxer before setSource has returned. Given the file's
  // URL, its streaming thread read at once and linked the audio output while setSource still
  // seeked on this thread, and the two could block each other for good.
  pl.player->setSourceDevice(pl.file.get(), QUrl::fromLocalFile(QFileInfo(file).absoluteFilePath()));
  if (!WaitLoaded(*pl.player, timeoutMs)) {
    g_lastError = pl.player->errorString().isEmpty()
                      ? QStringLiteral("The media file \"%1\" could not be opened.").arg(file)
                      : QStringLiteral("The media file \"%1\" could not be opened: %2").arg(file, pl.player->errorString());
    pl.player.reset();
    pl.output.reset();
    pl.file.reset();
  }
  return pl;
}

void Close(int media);

int Open(int media, const std::u16string& path, int timeoutMs) {
  if (!EnsureGuiContext()) return -1;
  if (media == Any) media = g_nextMedia++;
  if (media < 0) return -1;
  Close(media);
  Player pl = Load(path, timeoutMs);
  if (!pl.player) return -1;
  const int n = media;
  QObject::connect(pl.player.get(), &QMediaPlayer::errorOccurred, pl.player.get(),
                   [](QMediaPlayer::Error, const QString& text) { g_lastError = text; });
  Players()[n] = std::move(pl);
  g_lastError.clear();
  return n;
}

void Close(int media) {
  auto it = Players().find(media);
  if (it == Players().end()) return;
  it->second.player->stop();
  Players().erase(it);
}

bool IsOpen(int media) { return Find(media) != nullptr; }

bool Play(int media) {
  QMediaPlayer* p = Find(media);
  if (!p) return false;
  p->play();
  return p->error() == QMediaPlayer::NoError;
}

bool Pause(int media) {
  QMediaPlayer* p = Find(media);
  if (!p || p->playbackState() != QMediaPlayer::PlayingState) return false;
  p->pause();
  return true;
}

bool Stop(int media) {
  QMediaPlayer* p = Find(media);
  if (!p) return false;
  p->stop();
  return true;
}

int State(int media) {
  QMediaPlayer* p = Find(media);
  if (!p) return Media_Stopped;
  if (p->mediaStatus() == QMediaPlayer::EndOfMedia) return Media_Stopped;
  switch (p->playbackState()) {
    case QMediaPlayer::PlayingState: return Media_Playing;
    case QMediaPlayer::PausedState: return Media_Paused;
    default: return Media_Stopped;
  }
}

int64_t LengthMs(int media) {
  QMediaPlayer* p = Find(media);
  return p ? p->duration() : 0;
}

int64_t PositionMs(int media) {
  QMediaPlayer* p = Find(media);
  return p ? p->position() : 0;
}

void SetVolume(int media, int percent) {
  auto it = Players().find(media);
  if (it != Players().end()) it->second.output->setVolume(std::clamp(percent, 0, 100) / 100.0f);
}

std::u16string LastError() { return FromQ(g_lastError); }

int64_t ProbeLength(const std::u16string& path, int timeoutMs) {
  if (!EnsureGuiContext()) return -1;
  Player pl = Load(path, timeoutMs);
  if (!pl.player) return -1;
  // The length may follow the loaded status by a moment.
  QMediaPlayer* p = pl.player.get();
  WaitFor(*p, timeoutMs, [p] { return p->duration() > 0; });
  return pl.player->duration() > 0 ? pl.player->duration() : -1;
}

const MediaProcs kProcs{Open,  Close,    IsOpen,     Play,      Pause,     Stop,
                       State, LengthMs, PositionMs, SetVolume, LastError, ProbeLength};

}  // namespace

}  // namespace Ui

extern "C" const Ui::MediaProcs* QuorvexMediaProcs() { return &Ui::kProcs; }
