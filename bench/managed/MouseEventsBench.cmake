# The mouse-events benchmark's managed side, with the engine, in a Data folder
# of its own.
set(_mouse_fixture "${QORTA_MANAGED_OUTPUT}/mousebench/build/MouseEventsBenchFixture.dll")
qorta_managed_assembly(MouseEventsBenchFixture OUTPUT "${_mouse_fixture}" SOURCES managed/MouseEventsBenchFixture.cs
  REFERENCES "${QORTA_MANAGED_OUTPUT}/engine/QortaEngine.dll" DEPENDS QortaEngine)
qorta_managed_folder(mouse_bench_fixtures FOLDER "${QORTA_MANAGED_OUTPUT}/mousebench/Data/Managed"
  FILES "${QORTA_MANAGED_OUTPUT}/engine/QortaEngine.dll" "${_mouse_fixture}"
  DEPENDS QortaEngine MouseEventsBenchFixture)
add_dependencies(bench_mouse_events mouse_bench_fixtures)
