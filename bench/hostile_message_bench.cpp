// What hostile messages cost on the road a reply takes (the host opens the
// message file and drafts the reply's recipients, the assistant quotes it),
// each case in a process of its own under a 4 GB address-space limit, so
// that its peak memory is its own and an abort is seen as one:
// - address fields of bare words, of empty angle brackets, of "@" alone, of
//   empty comments, of names of broken encoded words, against a plain body
//   of the same size (the argument the field's or body's bytes);
// - a digest of tiny messages and a multipart of tiny text parts (the
//   argument the number of parts);
// - header fields by the million in a part of a multipart, and MIME fields
//   of the message (the argument the fields' bytes);
// - an HTML part of paragraph tags (the argument the number of tags).
// Each reports its time, its peak resident memory (peak_rss_mb) and how it
// ended (ended: 0 when the reply was opened and quoted, the status the
// process exited with, or 1000 + the signal that ended it). A case still
// running after kSecondsAllowed is ended by SIGALRM.
#include <benchmark/benchmark.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <string>

#include "mailkit/ReplySession.hpp"
#include "support/QuotingExtension.hpp"
#include "support/RepeatedText.hpp"

namespace {

constexpr rlim_t kAddressSpaceLimit = rlim_t{4} << 30;
constexpr unsigned kSecondsAllowed = 120;

// Opens a reply to the message and quotes it in a child process.
void replyTo(benchmark::State& state, std::string message) {
  const auto file = std::filesystem::temp_directory_path() / ("hostile_message_bench-" + std::to_string(getpid()) + ".eml");
  std::ofstream(file, std::ios::binary) << message;
  const auto bytes = static_cast<double>(message.size());
  message = std::string();  // not to be counted in the child's memory
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    const pid_t child = fork();
    if (child == 0) {
      const rlimit limit{kAddressSpaceLimit, kAddressSpaceLimit};
      setrlimit(RLIMIT_AS, &limit);
      alarm(kSecondsAllowed);
      bench_support::QuotingExtension extension;
      auto session = mailkit::ReplySession::open(extension, file);
      if (!session) _exit(2);
      (*session)->openExtensionView();
      _exit(extension.compose->quoted.empty() ? 3 : 0);
    }
    int status = 0;
    rusage usage{};
    wait4(child, &status, 0, &usage);
    state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    state.counters["peak_rss_mb"] = static_cast<double>(usage.ru_maxrss) / 1024.0;
    state.counters["ended"] = WIFEXITED(status) ? WEXITSTATUS(status) : 1000 + WTERMSIG(status);
  }
  std::filesystem::remove(file);
  state.counters["message_bytes"] = bytes;
}

std::string withField(const std::string& fields, const std::string& body = "Hi\r\n") {
  return fields + "Subject: Hello\r\n\r\n" + body;
}

void BM_FromOfBareWords(benchmark::State& state) {
  replyTo(state, withField("From: " + bench_support::repeated("x,", static_cast<std::size_t>(state.range(0))) + "\r\n"));
}
BENCHMARK(BM_FromOfBareWords)->Arg(100'000)->Arg(1'000'000)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_ToAndCcOfBareWords(benchmark::State& state) {
  const std::string words = bench_support::repeated("x,", static_cast<std::size_t>(state.range(0)));
  replyTo(state, withField("From: a@example.org\r\nTo: " + words + "\r\nCc: " + words + "\r\n"));
}
BENCHMARK(BM_ToAndCcOfBareWords)->Arg(100'000)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_FromOfEmptyAngles(benchmark::State& state) {
  replyTo(state, withField("From: " + bench_support::repeated("<x>", static_cast<std::size_t>(state.range(0))) + "\r\n"));
}
BENCHMARK(BM_FromOfEmptyAngles)->Arg(6'000'000)->Arg(60'000'000)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_FromOfAtSigns(benchmark::State& state) {
  replyTo(state, withField("From: " + bench_support::repeated("@,", static_cast<std::size_t>(state.range(0))) + "\r\n"));
}
BENCHMARK(BM_FromOfAtSigns)->Arg(60'000'000)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_FromOfEmptyComments(benchmark::State& state) {
  replyTo(state, withField("From: " + bench_support::repeated("(),", static_cast<std::size_t>(state.range(0))) + "\r\n"));
}
BENCHMARK(BM_FromOfEmptyComments)->Arg(60'000'000)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

// Names of "=?a?q?x" 37,000 times, each before an address.
void BM_FromOfBrokenEncodedNames(benchmark::State& state) {
  const std::string mailbox = bench_support::repeated("=?a?q?x", 7 * 37'000) + " <a@b.example>,";
  replyTo(state, withField("From: " + bench_support::repeated(mailbox, static_cast<std::size_t>(state.range(0))) + "\r\n"));
}
BENCHMARK(BM_FromOfBrokenEncodedNames)->Arg(6'000'000)->Arg(60'000'000)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

// The measure for the fields above: a plain body as large.
void BM_PlainBody(benchmark::State& state) {
  replyTo(state, withField("From: a@example.org\r\n",
                           bench_support::repeated("See you at ten.\r\n", static_cast<std::size_t>(state.range(0)))));
}
BENCHMARK(BM_PlainBody)->Arg(6'000'000)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

std::string multipart(const std::string& type, std::int64_t parts, const std::string& part) {
  std::string message = "From: Digest <list@example.org>\r\nSubject: Digest\r\nMIME-Version: 1.0\r\n"
                        "Content-Type: multipart/" + type + "; boundary=\"p\"\r\n\r\n";
  message.reserve(message.size() + static_cast<std::size_t>(parts) * part.size() + 7);
  for (std::int64_t i = 0; i < parts; ++i) message += part;
  return message + "--p--\r\n";
}

void BM_DigestOfTinyMessages(benchmark::State& state) {
  replyTo(state, multipart("digest", state.range(0), "--p\r\n\r\nFrom: a@b\r\n\r\nx\r\n"));
}
BENCHMARK(BM_DigestOfTinyMessages)->Arg(200'000)->Arg(2'500'000)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_MultipartOfTinyTextParts(benchmark::State& state) {
  replyTo(state, multipart("mixed", state.range(0), "--p\r\nContent-Type: text/plain\r\n\r\nx\r\n"));
}
BENCHMARK(BM_MultipartOfTinyTextParts)->Arg(200'000)->Arg(1'850'000)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_HTMLOfParagraphTags(benchmark::State& state) {
  replyTo(state, withField("From: a@example.org\r\nContent-Type: text/html\r\n",
                           "<p>FIRST</p>" + bench_support::repeated("<p>", 3 * static_cast<std::size_t>(state.range(0)))));
}
BENCHMARK(BM_HTMLOfParagraphTags)->Arg(22'000'000)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_PartOfManyHeaderFields(benchmark::State& state) {
  const std::string fields = bench_support::repeated("a:b\r\n", static_cast<std::size_t>(state.range(0)));
  replyTo(state, multipart("mixed", 1, "--p\r\nContent-Type: text/plain\r\n\r\nFirst\r\n--p\r\n" + fields + "\r\nx\r\n"));
}
BENCHMARK(BM_PartOfManyHeaderFields)->Arg(64'000'000)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_ManyMIMEFields(benchmark::State& state) {
  replyTo(state, withField("From: a@example.org\r\n" +
                           bench_support::repeated("Content-A:b\r\n", static_cast<std::size_t>(state.range(0)))));
}
BENCHMARK(BM_ManyMIMEFields)->Arg(64'000'000)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
