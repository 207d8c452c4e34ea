// Stored procedures of the server that are not part of a subsystem's own module.
#pragma once

namespace zentor {

// Registers them with the engine's procedure registry (idempotent).
void registerServerProcedures();

} // namespace zentor
