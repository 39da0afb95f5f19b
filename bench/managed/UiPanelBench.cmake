# The panel benchmark's managed side, with the engine and the game assembly
# (and the libraries it references), in a Data folder of its own.
set(_ui_game "${QORTA_MANAGED_OUTPUT}/game")
set(_ui_panel_fixture "${QORTA_MANAGED_OUTPUT}/uipanelbench/build/UiPanelBenchFixture.dll")
set(_ui_libraries "${_ui_game}/BrenwickSecurity.dll" "${_ui_game}/Durvan.dll"
    "${QORTA_MANAGED_OUTPUT}/game/http/QorHttp.dll" ${QORTA_KIT_ASSEMBLIES})
qorta_managed_assembly(UiPanelBenchFixture OUTPUT "${_ui_panel_fixture}" SOURCES managed/UiPanelBenchFixture.cs
  REFERENCES "${QORTA_MANAGED_OUTPUT}/engine/QortaEngine.dll" "${_ui_game}/Assembly-CSharp.dll"
  DEPENDS QortaEngine GameAssembly)
qorta_managed_folder(ui_panel_bench_fixtures FOLDER "${QORTA_MANAGED_OUTPUT}/uipanelbench/Data/Managed"
  FILES "${QORTA_MANAGED_OUTPUT}/engine/QortaEngine.dll" "${_ui_game}/Assembly-CSharp.dll" ${_ui_libraries}
        "${_ui_panel_fixture}"
  DEPENDS QortaEngine GameAssembly UiPanelBenchFixture)
add_dependencies(bench_ui_panels ui_panel_bench_fixtures)
