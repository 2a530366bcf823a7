// The benchmark groups of the binary, registered by main in the order in which they run, and
// the names under which the summary finds their figures. A benchmark timed alongside its floor
// reports both (BenchSupport.h).
#pragma once

namespace tarn::bench {

// Google Benchmark runs benchmarks in the order of their registration, so swapping two of these
// calls in main also changes which group's caches and allocator state the next one starts from.
void registerFloorBenchmarks();
void registerRelayBenchmarks();
void registerErrorRoundBenchmarks();
void registerChartBenchmarks();
void registerTraceBenchmarks();
void registerAllocationBenchmarks();
void registerPeerBenchmarks();
void registerTraceReaderBenchmarks();

namespace names {
// Google Benchmark appends "/manual_time" to the reported name of a benchmark registered with
// UseManualTime, so a reported name can be longer than the constant here.
inline constexpr char floorPipelined[] = "floor/post/pipelined";
inline constexpr char floorRoundTrip[] = "floor/post/round_trip";
inline constexpr char floorErrorRound[] = "floor/error_round_tasks";

inline constexpr char relayPipelinedOff[] = "relay/pipelined/trace_off";
inline constexpr char relayPipelinedOn[] = "relay/pipelined/trace_1-3";
inline constexpr char relayRoundTripOff[] = "relay/round_trip/trace_off";
inline constexpr char relayRoundTripOn[] = "relay/round_trip/trace_1-3";
inline constexpr char relayPipelinedComposite[] = "relay/pipelined/trace_off/composite_floor";
// Some names are the beginning of others: "relay/pipelined/trace_1-3" also starts this one. A
// lookup or filter by prefix would find both, so a figure has to be told apart by what follows the
// shared part.
inline constexpr char relayPipelinedDropped[] = "relay/pipelined/trace_1-3/lines_dropped";

inline constexpr char peerPipelined[] = "peer/pipelined";
inline constexpr char peerRoundTrip[] = "peer/round_trip";

inline constexpr char errorRoundOff[] = "error_round/trace_off";
inline constexpr char errorRoundOn[] = "error_round/trace_1-3";

inline constexpr char chartOff[] = "chart/process_event/trace_off";
inline constexpr char chartOn[] = "chart/process_event/trace_1-3";
inline constexpr char chartDropped[] = "chart/process_event/trace_1-3/lines_dropped";

inline constexpr char traceDisabled[] = "trace/disabled_statement";
// This name too is the beginning of the two below it, which add one path segment each.
inline constexpr char traceReaderMillionLines[] = "trace_reader/million_lines";
inline constexpr char traceReaderFormat[] = "trace_reader/million_lines/format";
inline constexpr char traceReaderTraceJson[] = "trace_reader/million_lines/trace_json";

// The leading "allocations/" keeps these names distinct from the timed ones, which otherwise share
// segments such as "relay/trace_off" and "error_round".
inline constexpr char allocFloorPost[] = "allocations/floor/post";
inline constexpr char allocFloorErrorRound[] = "allocations/floor/error_round_tasks";
inline constexpr char allocRelayOff[] = "allocations/relay/trace_off";
inline constexpr char allocRelayRoundTrip[] = "allocations/relay/round_trip/trace_off";
inline constexpr char allocRelayOn[] = "allocations/relay/trace_1-3";
inline constexpr char allocRelayDropped[] = "allocations/relay/trace_1-3/lines_dropped";
inline constexpr char allocErrorRoundOff[] = "allocations/error_round/trace_off";
inline constexpr char allocErrorRoundOn[] = "allocations/error_round/trace_1-3";
} // namespace names

} // namespace tarn::bench
