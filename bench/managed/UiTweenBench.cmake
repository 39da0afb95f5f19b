# The tween benchmark's managed side, with the engine and the game assembly
# (and the libraries it references), in a Data folder of its own.
set(_tween_game "${QORTA_MANAGED_OUTPUT}/game")
set(_tween_fixture "${QORTA_MANAGED_OUTPUT}/uitweenbench/build/UiTweenBenchFixture.dll")
qorta_managed_assembly(UiTweenBenchFixture OUTPUT "${_tween_fixture}" SOURCES managed/UiTweenBenchFixture.cs
  REFERENCES "${QORTA_MANAGED_OUTPUT}/engine/QortaEngine.dll" "${_tween_game}/Assembly-CSharp.dll"
  DEPENDS QortaEngine GameAssembly)
qorta_managed_folder(ui_tween_bench_fixtures FOLDER "${QORTA_MANAGED_OUTPUT}/uitweenbench/Data/Managed"
  FILES "${QORTA_MANAGED_OUTPUT}/engine/QortaEngine.dll" "${_tween_game}/Assembly-CSharp.dll"
        "${_tween_game}/BrenwickSecurity.dll" "${_tween_game}/Durvan.dll" "${QORTA_MANAGED_OUTPUT}/game/http/QorHttp.dll"
        ${QORTA_KIT_ASSEMBLIES} "${_tween_fixture}"
  DEPENDS QortaEngine GameAssembly UiTweenBenchFixture)
add_dependencies(bench_ui_tweens ui_tween_bench_fixtures)
