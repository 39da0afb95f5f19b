# The UI events benchmark's managed side, with the engine and the UI assembly,
# in a Data folder of its own.
set(_ui_events_fixture "${QORTA_MANAGED_OUTPUT}/uieventsbench/build/UiEventsBenchFixture.dll")
qorta_managed_assembly(UiEventsBenchFixture OUTPUT "${_ui_events_fixture}" SOURCES managed/UiEventsBenchFixture.cs
  REFERENCES "${QORTA_MANAGED_OUTPUT}/engine/QortaEngine.dll" "${QORTA_UI_ASSEMBLY}" DEPENDS QortaEngine QortaEngineUI)
qorta_managed_folder(ui_events_bench_fixtures FOLDER "${QORTA_MANAGED_OUTPUT}/uieventsbench/Data/Managed"
  FILES "${QORTA_MANAGED_OUTPUT}/engine/QortaEngine.dll" "${QORTA_UI_ASSEMBLY}" "${_ui_events_fixture}"
  DEPENDS QortaEngine QortaEngineUI UiEventsBenchFixture)
add_dependencies(bench_ui_events ui_events_bench_fixtures)
