// The built-in service's direct road and streaming, against loopback servers:
//   - one request through the router and the Vertex AI client, beside a bare
//     libcurl POST of the same bytes to the same server (target: at most 1.5x);
//   - the time from the server writing a stream chunk to its delivery
//     (target: median under 2 ms);
//   - the local work of one call: build, encode, decode 4 KB (target: under
//     0.2 ms);
//   - the memory a stream of 100,000 chunks takes (it should stay flat).
#include <curl/curl.h>
#include <stdlib.h>

#include <cstdio>
#include <cstdlib>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <thread>

#include <benchmark/benchmark.h>
#include <httplib.h>

#include "FirebaseVertexAI/GenerativeAIService.hpp"
#include "FirebaseVertexAI/VertexAI.hpp"
#include "firebase_core/FIRApp.hpp"
#include "foundation/Bundle.hpp"
#include "foundation/Dispatch.hpp"
#include "foundation/Json.hpp"
#include "foundation/UserDefaults.hpp"
#include "router/ExtensionLLMAPIService.hpp"
#include "test_support/ScriptedHTTPServer.hpp"

namespace {

using namespace firebase::vertexai;
using Clock = std::chrono::steady_clock;

const std::string kPrompt = std::string(2000, 'p');

std::string responseWithText(const std::string& text) {
  platform::json::Value candidate{{"content", {{"role", "model"}, {"parts", {{{"text", text}}}}}},
                                  {"finishReason", "STOP"}};
  return platform::json::Value{{"candidates", {candidate}}}.dump();
}
const std::string k4KBResponse = responseWithText(std::string(4096, 'a'));

// Tells the stream server when to write its next chunk; notes when it did.
struct ChunkGate {
  std::mutex mutex;
  std::condition_variable changed;
  int requested = 0, written = 0;
  bool stopping = false;
  Clock::time_point lastWrite;
};

// Answers one-shot calls with a 4 KB answer (it compresses its replies, as
// the real service does, when the client offers a coding).
class LoopbackVertexAI {
 public:
  LoopbackVertexAI() {
    server_.Post(R"(.*:generateContent)", [](const httplib::Request&, httplib::Response& out) {
      out.set_content(k4KBResponse, "application/json");
    });
    server_.set_tcp_nodelay(true);
    port_ = server_.bind_to_any_port("127.0.0.1");
    thread_ = std::thread([this] { server_.listen_after_bind(); });
    while (!server_.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ~LoopbackVertexAI() {
    server_.stop();
    thread_.join();
  }
  std::string baseURL() const { return "http://127.0.0.1:" + std::to_string(port_); }

 private:
  httplib::Server server_;
  int port_ = 0;
  std::thread thread_;
};

LoopbackVertexAI& server() {
  static LoopbackVertexAI instance;
  return instance;
}

// Streams server-sent events: paced, one chunk each time the gate asks for
// one, or `freeChunks` chunks as fast as it can. It never compresses, so each
// chunk leaves when it is written.
class LoopbackStreams {
 public:
  LoopbackStreams() {
    server.handle([this](test_support::ScriptedHTTPServer::Exchange& exchange) {
      const std::string chunk = "data: " + responseWithText("chunk") + "\r\n\r\n";
      exchange.beginChunked(200);
      if (int count = freeChunks.exchange(0); count > 0) {
        for (int i = 0; i < count; ++i)
          if (!exchange.sendChunk(chunk)) return;
        exchange.endChunked();
        return;
      }
      std::shared_ptr<ChunkGate> gate = currentGate();  // each stream its own
      std::unique_lock lock(gate->mutex);
      for (;;) {
        gate->changed.wait(lock, [&] { return gate->stopping || gate->requested > gate->written; });
        if (gate->stopping) break;
        lock.unlock();
        const auto written = Clock::now();
        const bool ok = exchange.sendChunk(chunk);
        lock.lock();
        gate->lastWrite = written;
        ++gate->written;
        if (!ok) break;
      }
      lock.unlock();
      exchange.endChunked();
    });
  }
  // A new gate for the next paced stream.
  std::shared_ptr<ChunkGate> newGate() {
    std::lock_guard lock(mutex_);
    gate_ = std::make_shared<ChunkGate>();
    return gate_;
  }
  std::atomic<int> freeChunks{0};
  test_support::ScriptedHTTPServer server;

 private:
  std::shared_ptr<ChunkGate> currentGate() {
    std::lock_guard lock(mutex_);
    return gate_;
  }
  std::mutex mutex_;
  std::shared_ptr<ChunkGate> gate_ = std::make_shared<ChunkGate>();
};

LoopbackStreams& streams() {
  static LoopbackStreams instance;
  return instance;
}

// A streamed call of the model to the stream server.
OperationHandle streamFromLoopback(std::shared_ptr<GenerativeModel> model, platform::DispatchQueue& queue,
                                   StreamHandlers<GenerateContentResponse> handlers) {
  setenv("VERTEXAI_BASE_URL", streams().server.baseURL().c_str(), 1);
  auto operation = model->generateContentStream(kPrompt, queue, std::move(handlers));
  setenv("VERTEXAI_BASE_URL", server().baseURL().c_str(), 1);
  return operation;
}

// Temporary settings and bundle with the shipped options list, the built-in
// service in direct mode, and the client pointed at the loopback server.
void prepareEnvironment() {
  char pattern[] = "/tmp/quorbel-vertex-bench-XXXXXX";
  std::filesystem::path root = mkdtemp(pattern);
  setenv("XDG_CONFIG_HOME", (root / "config").c_str(), 1);
  setenv("XDG_DATA_HOME", (root / "data").c_str(), 1);
  setenv("VERTEXAI_BASE_URL", server().baseURL().c_str(), 1);
  std::filesystem::create_directories(root / "bench.bundle" / "Resources");
  std::filesystem::copy_file(QUORBEL_OPTIONS_LIST, root / "bench.bundle" / "Resources" / "GoogleService-Info.plist");
  platform::Bundle::setMainBundlePath(root / "bench.bundle");
  auto suite = platform::UserDefaults::suite("group.tesvarin.quorbel");
  suite->set("llm_provider", "gemini");
  suite->synchronize();
  firebase::FIRApp::configure();
}

std::shared_ptr<GenerativeModel> model() {
  static auto made = *(*VertexAI::vertexAI(nullptr, "us-central1"))->generativeModel("gemini-2.0-flash-lite", {180});
  return made;
}

// (a) One request, and the same bytes by bare libcurl.

void BM_DirectRoadThroughRouter(benchmark::State& state) {
  auto& service = quorbel::ExtensionLLMAPIService::shared();
  for (auto _ : state) {
    std::atomic<bool> done = false;
    bool answered = false;
    service.generateContent(kPrompt, std::nullopt, [&](quorbel::LLMResult result) {
      answered = result.has_value();
      done = true;
    });
    platform::RunLoop::runUntil([&] { return done.load(); }, std::chrono::seconds(10));
    if (!answered) state.SkipWithError("the request failed");
  }
}
BENCHMARK(BM_DirectRoadThroughRouter)->UseRealTime()->MinTime(2.0);

// The client alone, delivering on a serial queue of its own.
void BM_OneShotCallOfTheClient(benchmark::State& state) {
  platform::DispatchQueue queue("bench.one-shot");
  for (auto _ : state) {
    std::mutex mutex;
    std::condition_variable changed;
    std::optional<bool> answered;
    model()->generateContent(kPrompt, queue, [&](Result<GenerateContentResponse> result) {
      std::lock_guard lock(mutex);
      answered = result.has_value();
      changed.notify_all();
    });
    std::unique_lock lock(mutex);
    changed.wait(lock, [&] { return answered.has_value(); });
    if (!*answered) state.SkipWithError("the call failed");
  }
}
BENCHMARK(BM_OneShotCallOfTheClient)->UseRealTime()->MinTime(2.0);

size_t collect(char* data, size_t size, size_t count, void* out) {
  static_cast<std::string*>(out)->append(data, size * count);
  return size * count;
}

void BM_BareLibcurlPostOfTheSameBytes(benchmark::State& state) {
  auto request = model()->makeRequest({ModelContent({kPrompt})}, GenerateContentRequest::APIMethod::generateContent);
  const std::string url = request.url()->absoluteString();
  const std::string body = *encodeJSON(request);
  CURL* curl = curl_easy_init();
  curl_slist* headers = nullptr;
  for (const char* field : {"x-goog-api-key: AIzaSyA-made-up-key-not-real-0000000000",
                            "x-goog-api-client: gl-swift/5 fire/11.12.0", "Content-Type: application/json",
                            "X-Firebase-AppId: 1:123456789012:ios:0a1b2c3d4e5f60718293a4", "Expect:"})
    headers = curl_slist_append(headers, field);
  curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
  curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
  curl_easy_setopt(curl, CURLOPT_POSTFIELDS, body.c_str());
  curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE, static_cast<long>(body.size()));
  curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, collect);
  // The session offers every coding it decodes; the server then compresses
  // its reply, for both alike.
  curl_easy_setopt(curl, CURLOPT_ACCEPT_ENCODING, "");
  for (auto _ : state) {
    std::string reply;
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &reply);
    if (curl_easy_perform(curl) != CURLE_OK) state.SkipWithError("curl failed");
    benchmark::DoNotOptimize(platform::json::parse(reply));
  }
  curl_slist_free_all(headers);
  curl_easy_cleanup(curl);
}
BENCHMARK(BM_BareLibcurlPostOfTheSameBytes)->UseRealTime()->MinTime(2.0);

// (b) From the server writing a chunk to the client delivering it.

void BM_StreamChunkWriteToDelivery(benchmark::State& state) {
  std::vector<double> latencies;
  auto gatePointer = streams().newGate();
  auto& gate = *gatePointer;
  platform::DispatchQueue queue("bench.stream");
  std::mutex mutex;
  std::condition_variable changed;
  int delivered = 0;
  bool ended = false;
  platform::ErrorPtr endError;
  Clock::time_point lastDelivery;
  auto operation = streamFromLoopback(
      model(), queue,
      {[&](GenerateContentResponse) {
         std::lock_guard lock(mutex);
         lastDelivery = Clock::now();
         ++delivered;
         changed.notify_all();
       },
       [&](platform::ErrorPtr error) {
         std::lock_guard lock(mutex);
         ended = true;
         endError = error;
         changed.notify_all();
       }});
  for (auto _ : state) {
    // Counted before the chunk is asked for: it may be delivered before this
    // thread runs again.
    int expected = 0;
    {
      std::lock_guard lock(mutex);
      expected = delivered + 1;
    }
    {
      std::lock_guard lock(gate.mutex);
      ++gate.requested;
    }
    gate.changed.notify_all();
    std::unique_lock lock(mutex);
    changed.wait(lock, [&] { return delivered >= expected || ended; });
    if (delivered < expected) {
      std::fprintf(stderr, "stream ended after %d chunks: %s\n", delivered,
                   endError ? endError->debugDescription().c_str() : "normally");
      state.SkipWithError("the stream ended early");
      break;
    }
    Clock::time_point written;
    {
      std::lock_guard gateLock(gate.mutex);
      written = gate.lastWrite;
    }
    const double seconds = std::chrono::duration<double>(lastDelivery - written).count();
    latencies.push_back(seconds);
    state.SetIterationTime(seconds);
  }
  std::sort(latencies.begin(), latencies.end());
  if (!latencies.empty()) {
    state.counters["median_us"] = latencies[latencies.size() / 2] * 1e6;
    state.counters["p90_us"] = latencies[latencies.size() * 9 / 10] * 1e6;
  }
  {
    std::lock_guard lock(gate.mutex);
    gate.stopping = true;
  }
  gate.changed.notify_all();
  operation->cancel();
  std::unique_lock lock(mutex);
  changed.wait(lock, [&] { return ended; });
}
// One stream for the whole run: a fixed count of chunks.
BENCHMARK(BM_StreamChunkWriteToDelivery)->UseManualTime()->Iterations(3000);

// (c) The local work of one call: build the request, encode it, build the URL
// request, decode a 4 KB answer.

void BM_LocalCostOfOneCall(benchmark::State& state) {
  auto made = model();
  for (auto _ : state) {
    auto request = made->makeRequest({ModelContent({kPrompt})}, GenerateContentRequest::APIMethod::generateContent);
    made->generativeAIService().buildURLRequest(GenerativeAIService::prepare(request),
                                                [](Result<platform::URLRequest> built) { benchmark::DoNotOptimize(built); });
    auto response = GenerateContentResponse::decode(k4KBResponse);
    benchmark::DoNotOptimize(response->text());
  }
}
BENCHMARK(BM_LocalCostOfOneCall);

// (d) A stream of 100,000 chunks: the growth of the process's peak resident
// memory while it runs.

long residentPeakKB() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.starts_with("VmHWM:")) return std::stol(line.substr(6));
  return 0;
}

void BM_Stream100000ChunksMemory(benchmark::State& state) {
  for (auto _ : state) {
    std::ofstream("/proc/self/clear_refs") << "5";  // the peak starts again from what is resident now
    const long before = residentPeakKB();
    streams().freeChunks = 100000;
    platform::DispatchQueue queue("bench.stream.memory");
    std::mutex mutex;
    std::condition_variable changed;
    bool ended = false;
    long responses = 0;
    streamFromLoopback(model(), queue,
                       {[&](GenerateContentResponse) { ++responses; },
                                    [&](platform::ErrorPtr) {
                                      std::lock_guard lock(mutex);
                                      ended = true;
                                      changed.notify_all();
                                    }});
    std::unique_lock lock(mutex);
    changed.wait(lock, [&] { return ended; });
    state.counters["responses"] = static_cast<double>(responses);
    state.counters["peakGrowthKB"] = static_cast<double>(residentPeakKB() - before);
  }
}
BENCHMARK(BM_Stream100000ChunksMemory)->Iterations(1)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  prepareEnvironment();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  // The loopback servers are left running: a stream's handler may still wait
  // for its next turn, and nothing needs them torn down.
  std::fflush(nullptr);
  std::quick_exit(0);
}
