// What the instrument needs of the window it runs in. The window implements it; so does the
// scripted host of the tests. This is the only way from the instrument to its surroundings.
#pragma once

namespace kv20 {

class InstrumentHost {
  public:
    virtual ~InstrumentHost() = default;

    virtual void present_lcd() = 0;
    virtual void pump_messages() = 0;
    virtual void lcd_view_hide() = 0;
    virtual void lcd_view_show() = 0;
    virtual void lamp_show(bool lit) = 0;
    virtual void comm_append(const char* line) = 0;
    virtual bool factory_switch() = 0;
    virtual bool fast_switch() = 0;

    // True once "ON" was pressed again or the window is closing while this power cycle runs.
    // The splash and the run loop ask after every pump_messages and return at once, so a
    // restart never leaves one run loop suspended beneath another.
    virtual bool cycle_abandoned() { return false; }

    // Told at the end of every pass, just before pump_messages, whether the pass changed the
    // instrument's state. The instrument computes everything from its state, the two switches and
    // the host's events, so after a pass that changed nothing the next one would only repeat it
    // until an event arrives: a host may wait for that event instead of running it.
    virtual void pass_ended(bool state_changed) { (void)state_changed; }
};

}  // namespace kv20
