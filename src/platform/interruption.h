#pragma once

// SIGINT, SIGTERM and SIGHUP while a conversion runs are taken as Esc: the
// handlers only record the signal, the conversion sees it at its next poll
// (Session::esc_pressed) and cleans up as Esc does there; the program then
// exits with 128 + the signal's number.

namespace lum {

// Installs the recording handlers for SIGINT, SIGTERM and SIGHUP.
void defer_interrupts();

// The number of the signal recorded, or 0 when none has come.
int pending_interrupt() noexcept;

}  // namespace lum
