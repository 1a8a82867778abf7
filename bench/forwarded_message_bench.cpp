// What messages inside a message cost on the road a reply takes: the host
// opens the message file, the assistant quotes it. Each case is set beside
// its twin of the same size and shape, so that the two are compared side by
// side:
// - a digest of tiny messages against a plain multipart of as many tiny text
//   parts (BM_Digest / BM_PlainMultipart, the argument the file's size);
// - one forwarded message with many header fields against the same fields at
//   the top of the message (BM_ForwardedHeader / BM_HeaderAtTheTop, the
//   argument the number of fields).
// The large arguments are the 64 MB cases. Peak memory is the process's
// (peak_rss_mb), which never falls: run each case in a process of its own,
//   forwarded_message_bench --benchmark_filter='BM_Digest/64000000$'
// and so on; a run of them all together gives the time of each, and the
// peak of the first only.
#include <benchmark/benchmark.h>

#include <sys/resource.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "mailkit/ReplySession.hpp"
#include "support/QuotingExtension.hpp"

namespace {

double peakResidentMegabytes() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

// Opens a reply to the message and quotes it, each iteration.
void replyTo(benchmark::State& state, const std::string& message) {
  const auto file = std::filesystem::temp_directory_path() / ("forwarded_message_bench-" + std::to_string(getpid()) + ".eml");
  std::ofstream(file, std::ios::binary) << message;
  bench_support::QuotingExtension extension;
  for (auto _ : state) {
    auto session = mailkit::ReplySession::open(extension, file);
    if (!session) {
      state.SkipWithError(session.error().c_str());
      break;
    }
    (*session)->openExtensionView();
    benchmark::DoNotOptimize(extension.compose->quoted);
  }
  std::filesystem::remove(file);
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * message.size()));
  state.counters["message_bytes"] = static_cast<double>(message.size());
  state.counters["peak_rss_mb"] = peakResidentMegabytes();
}

// Parts of one size, so that the digest and the multipart of as many parts
// are as large as each other.
constexpr std::size_t kPartBytes = 80;

std::string padded(std::string part) {
  part.insert(part.size() - 2, kPartBytes - part.size(), '.');
  return part;
}

// Tiny parts behind a header block until the message is `bytes` long.
std::string multipart(const std::string& type, std::size_t bytes, const std::string& part) {
  std::string message = "From: Digest <list@example.org>\r\nSubject: Digest\r\nMIME-Version: 1.0\r\n"
                        "Content-Type: multipart/" + type + "; boundary=\"p\"\r\n\r\n";
  message.reserve(bytes);
  while (message.size() + kPartBytes + 7 <= bytes) message += part;
  return message + "--p--\r\n";
}

void BM_Digest(benchmark::State& state) {
  replyTo(state, multipart("digest", static_cast<std::size_t>(state.range(0)),
                           padded("--p\r\n\r\nFrom: a@example.org\r\nSubject: Note\r\n\r\nSee you at ten\r\n")));
}
BENCHMARK(BM_Digest)->Arg(1 << 20)->Arg(64'000'000)->Unit(benchmark::kMillisecond);

void BM_PlainMultipart(benchmark::State& state) {
  replyTo(state, multipart("mixed", static_cast<std::size_t>(state.range(0)),
                           padded("--p\r\nContent-Type: text/plain\r\n\r\nSee you at ten\r\n")));
}
BENCHMARK(BM_PlainMultipart)->Arg(1 << 20)->Arg(64'000'000)->Unit(benchmark::kMillisecond);

std::string headerFields(std::int64_t count) {
  std::string fields;
  fields.reserve(static_cast<std::size_t>(count) * 15);
  for (std::int64_t i = 0; i < count; ++i) fields += "X-Id: " + std::to_string(1'000'000 + i % 9'000'000) + "\r\n";
  return fields;
}

const std::string kFields = "From: Dana <dana@example.org>\r\nSubject: Offsite\r\nTo: sam@example.org\r\n";
const std::string kBody = "Content-Type: text/plain\r\n\r\nSee you at ten.\r\n";

void BM_ForwardedHeader(benchmark::State& state) {
  replyTo(state, kFields + "Content-Type: multipart/mixed; boundary=\"f\"\r\n\r\n--f\r\nContent-Type: text/plain\r\n\r\n"
                           "See below.\r\n--f\r\nContent-Type: message/rfc822\r\n\r\n" +
                     kFields + headerFields(state.range(0)) + kBody + "--f--\r\n");
}
BENCHMARK(BM_ForwardedHeader)->Arg(10'000)->Arg(4'000'000)->Unit(benchmark::kMillisecond);

void BM_HeaderAtTheTop(benchmark::State& state) {
  replyTo(state, kFields + headerFields(state.range(0)) + "Content-Type: multipart/mixed; boundary=\"f\"\r\n\r\n--f\r\n"
                                                         "Content-Type: text/plain\r\n\r\nSee below.\r\n--f\r\n" +
                     kBody + "--f--\r\n");
}
BENCHMARK(BM_HeaderAtTheTop)->Arg(10'000)->Arg(4'000'000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
