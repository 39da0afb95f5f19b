# The creature benchmark's managed side, with the engine and the game assembly
# (and the libraries it references), in a Data folder of its own.
set(_creature_game "${QORTA_MANAGED_OUTPUT}/game")
set(_creature_fixture "${QORTA_MANAGED_OUTPUT}/creaturebench/build/CreatureBenchFixture.dll")
qorta_managed_assembly(CreatureBenchFixture OUTPUT "${_creature_fixture}" SOURCES managed/CreatureBenchFixture.cs
  REFERENCES "${QORTA_MANAGED_OUTPUT}/engine/QortaEngine.dll" "${_creature_game}/Assembly-CSharp.dll"
  DEPENDS QortaEngine GameAssembly)
qorta_managed_folder(creature_bench_fixtures FOLDER "${QORTA_MANAGED_OUTPUT}/creaturebench/Data/Managed"
  FILES "${QORTA_MANAGED_OUTPUT}/engine/QortaEngine.dll" "${_creature_game}/Assembly-CSharp.dll"
        "${_creature_game}/BrenwickSecurity.dll" "${_creature_game}/Durvan.dll" "${QORTA_MANAGED_OUTPUT}/game/http/QorHttp.dll"
        ${QORTA_KIT_ASSEMBLIES} "${_creature_fixture}"
  DEPENDS QortaEngine GameAssembly CreatureBenchFixture)
add_dependencies(bench_game_creatures creature_bench_fixtures)
