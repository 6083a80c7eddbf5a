# The build step of the Python package (pyproject.toml): the extension velquor._velquor is
# this project's CMake target _velquor, configured without the tests and built alone, then
# copied where setuptools puts extensions. The version is the one of CMakeLists.txt's
# project(), so it is written once.
#
# Environment: CMAKE_BUILD_PARALLEL_LEVEL (jobs, default: every processor),
# VELQUOR_CMAKE_ARGS (more arguments for the CMake configure step, split as a shell would).
import os
import re
import shlex
import shutil
import subprocess
import sys
import sysconfig
from pathlib import Path

from setuptools import Extension, setup
from setuptools.command.build_ext import build_ext

ROOT = Path(__file__).resolve().parent


def project_version():
    text = (ROOT / "CMakeLists.txt").read_text()
    found = re.search(r"project\(velquor VERSION ([0-9.]+)", text)
    if not found:
        raise RuntimeError("CMakeLists.txt names no project(velquor VERSION ...)")
    return found.group(1)


class CMakeBuild(build_ext):
    """Builds each extension as the CMake target of its last name component."""

    def build_extension(self, ext):
        build = Path(self.build_temp).resolve() / "cmake"
        configure = [
            "cmake", "-S", str(ROOT), "-B", str(build),
            "-DCMAKE_BUILD_TYPE=Release", "-DVELQUOR_TESTS=OFF", "-DVELQUOR_PYTHON=ON",
            f"-DPython3_EXECUTABLE={sys.executable}",
        ]
        try:
            import pybind11  # the build requirement's CMake files, when pip installed it

            configure.append(f"-Dpybind11_DIR={pybind11.get_cmake_dir()}")
        except ImportError:
            pass  # CMake looks for pybind11 itself (Debian: pybind11-dev)
        configure += shlex.split(os.environ.get("VELQUOR_CMAKE_ARGS", ""))
        subprocess.run(configure, check=True)
        jobs = os.environ.get("CMAKE_BUILD_PARALLEL_LEVEL") or str(os.cpu_count() or 1)
        target = ext.name.rsplit(".", 1)[-1]
        subprocess.run(["cmake", "--build", str(build), "--target", target, "-j", jobs], check=True)
        built = build / "python" / "velquor" / (target + sysconfig.get_config_var("EXT_SUFFIX"))
        if not built.is_file():
            raise RuntimeError(
                f"CMake built no {built.name}: the configure step above says why "
                "(the Python headers and pybind11 are needed)"
            )
        destination = Path(self.get_ext_fullpath(ext.name))
        destination.parent.mkdir(parents=True, exist_ok=True)
        shutil.copy2(built, destination)


# Out of the CMake build folders people keep in build/.
BUILD_BASE = ROOT / "build-python"
BUILD_BASE.mkdir(exist_ok=True)

setup(
    version=project_version(),
    ext_modules=[Extension("velquor._velquor", sources=[])],
    cmdclass={"build_ext": CMakeBuild},
    options={"build": {"build_base": str(BUILD_BASE)}, "egg_info": {"egg_base": str(BUILD_BASE)}},
)
