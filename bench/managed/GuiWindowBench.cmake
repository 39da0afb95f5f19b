# The GUI window benchmark's managed side, with the engine and the game
# assembly, in a Data folder of its own.
set(_gui_window_game "${QORTA_MANAGED_OUTPUT}/game")
set(_gui_window_fixture "${QORTA_MANAGED_OUTPUT}/guiwindowbench/build/GuiWindowBenchFixture.dll")
qorta_managed_assembly(GuiWindowBenchFixture OUTPUT "${_gui_window_fixture}" SOURCES managed/GuiWindowBenchFixture.cs
  REFERENCES "${QORTA_MANAGED_OUTPUT}/engine/QortaEngine.dll" DEPENDS QortaEngine)
qorta_managed_folder(gui_window_bench_fixtures FOLDER "${QORTA_MANAGED_OUTPUT}/guiwindowbench/Data/Managed"
  FILES "${QORTA_MANAGED_OUTPUT}/engine/QortaEngine.dll" "${_gui_window_game}/Assembly-CSharp.dll"
        "${_gui_window_game}/BrenwickSecurity.dll" "${_gui_window_game}/Durvan.dll"
        "${QORTA_MANAGED_OUTPUT}/game/http/QorHttp.dll" ${QORTA_KIT_ASSEMBLIES} "${_gui_window_fixture}"
  DEPENDS QortaEngine GameAssembly BrenwickSecurity GuiWindowBenchFixture)
add_dependencies(bench_gui_window gui_window_bench_fixtures)
