// The relay's chart (relay_chart.h) on a plain boost::statechart::state_machine, in process:
// what Boost.Statechart alone costs for the events of one relayed request, without the logged
// base's lines, lock and owner check. It is on the module's allocator, with its downcasts, as the
// module's chart is. Its reaction calls the silent recording owner that the
// real chart gets in the benchmark (the chart double's), so both pay the same for their owner.
#pragma once

#include "relay_chart.h"

#include <recording_owner.h>

#include <tarnlang_chart_allocator.h>

#include <boost/statechart/state_machine.hpp>

#include <memory>
#include <utility>

namespace tarn::bench {

class PlainRelay
    : public boost::statechart::state_machine<PlainRelay, relay::Container<PlainRelay, relay::ModuleEvents>,
                                              lang::ChartAllocator<void>> {
public:
    explicit PlainRelay(std::shared_ptr<dvcprx::dalt_mirel::RecordingOwner> owner)
        : mOwner(std::move(owner)) {}
    ~PlainRelay() override { terminate(); }

    // The one the workloads share, initiated.
    static PlainRelay& instance() {
        static PlainRelay machine(std::make_shared<dvcprx::dalt_mirel::RecordingOwner>(
            dvcprx::dalt_mirel::RecordingOwner::Mode::Silent));
        static const bool initiated = (machine.initiate(), true);
        static_cast<void>(initiated);
        return machine;
    }

    void requestSystemState(dvcprx::dalt_mirel::SystemState state) { mOwner->requestSystemState(state); }

private:
    std::shared_ptr<dvcprx::dalt_mirel::RecordingOwner> mOwner;
};

} // namespace tarn::bench
